// Joining of path parts, and the test for an absolute path.
#pragma once

#include <string>
#include <string_view>

namespace Oru::Wy::Core::Path {

// first and second joined by one '/'. An empty part gives the other one, and an absolute
// second part replaces the first. Nothing else is normalised and the file system is not read.
std::string Combine(std::string_view first, std::string_view second);

// An absolute path that names more than the root: at least two characters, the first '/'.
bool IsRoot(std::string_view path);

} // namespace Oru::Wy::Core::Path
