// Lower-casing of UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace Oru::Wy::Core {

// Decodes text code point by code point, lowers each through the C library's tolower (which
// only touches code points below 256) and encodes it again. Invalid UTF-8 throws
// utf8::invalid_utf8, a sequence cut off at the end utf8::not_enough_room, and a surrogate,
// U+FFFE, U+FFFF or a value above U+10FFFF utf8::invalid_code_point.
std::string ToLower(std::string_view text);

} // namespace Oru::Wy::Core
