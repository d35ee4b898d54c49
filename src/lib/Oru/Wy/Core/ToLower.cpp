// UTF-8 lower-casing over utf8-cpp and the C library's tolower.
#include "Oru/Wy/Core/ToLower.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Utf8.h"

#include <utf8.h>

#include <cctype>
#include <iterator>

namespace Oru::Wy::Core {

// Rebuilds the text one code point at a time, so a multi-byte character is never split: "A" (0x41)
// becomes "a" (0x61).
std::string ToLower(std::string_view text)
{
    const size_t size = text.size();
    std::string result;
    result.reserve(size);
    auto it = text.begin();
    while (it != text.end()) {
        uint32_t codePoint = NextCodePoint(it, text.end());
        // tolower is defined only for unsigned char values and EOF; its result for 128 to 255
        // depends on the C locale.
        if (codePoint < 256)
            codePoint = static_cast<uint32_t>(std::tolower(static_cast<int>(codePoint)));
        utf8::append(codePoint, std::back_inserter(result));
    }
    const size_t actual = result.size();
    POSTCONDITION(actual <= size);
    return result;
}

} // namespace Oru::Wy::Core
