// Joining of path parts, and the test for an absolute path.
#include "Oru/Wy/Core/Path.h"

namespace Oru::Wy::Core::Path {

std::string Combine(std::string_view first, std::string_view second)
{
    if (second.empty())
        return std::string(first);
    if (first.empty() || second.front() == '/')
        return std::string(second);
    std::string result(first);
    if (result.back() != '/')
        result += '/';
    result += second;
    return result;
}

bool IsRoot(std::string_view path)
{
    return path.size() >= 2 && path.front() == '/';
}

} // namespace Oru::Wy::Core::Path
