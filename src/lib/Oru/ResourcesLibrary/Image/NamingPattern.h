// Checked printf patterns that turn an image number into a file path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Oru::ResourcesLibrary::Image::NamingPattern {

// True when the pattern holds exactly the conversions of `kinds`, in that order: 'i' for
// one integer conversion (flags and width allowed; u, d or i), 's' for one %s. "%%" is a
// literal and counts as none.
bool HasConversions(std::string_view pattern, std::string_view kinds);
// True for a pattern with exactly one integer conversion.
bool IsValid(std::string_view pattern);
// The pattern with `index` in its one integer conversion, cut at `limit` characters; a
// pattern that IsValid rejects fails a precondition.
std::string Format(const std::string& pattern, int64_t index, size_t limit = 511);

// The pattern a reader or writer factory keeps: `directory` (a '/' added when missing)
// and `naming` ("%04u" when empty, `extension` added when it has no dot).
std::string FactoryPattern(std::string directory, std::string naming, const char* extension);
// The file name of image `index` under `naming`; a naming without a conversion numbers
// with "%04d".
std::string Numbered(const std::string& naming, int64_t index);
// The numbered path of a reader's or writer's image: Numbered(naming, index) under
// `directory` unless the naming holds a folder; a non-empty `name` replaces the file name;
// `extension` is added to a path without a dot; cut at 511 characters.
std::string NumberedPath(const std::string& directory, const std::string& naming, int64_t index,
                         const std::string& name, const char* extension);

} // namespace Oru::ResourcesLibrary::Image::NamingPattern
