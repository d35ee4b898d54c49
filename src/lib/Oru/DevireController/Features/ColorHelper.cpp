// The colour text formats.
#include "Oru/DevireController/Features/ColorHelper.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/StreamFlagsGuard.h"

#include <cstdint>

namespace Oru::DevireController::Features {

// Prints colour lists and parses single colours, both driven by the same format object: prefix,
// suffix, separator, number base, width and fill. Printing wraps each colour in prefix and suffix
// and leaves the components to the colour's own Log. Parsing uses only the prefix and the base: it
// strips the prefix, gathers one 24-bit number and splits it into red, green and blue. Parse adds
// a precondition to TryParse for callers that take failure as an error.
const ColorHelper ColorHelper::SingleLineDecimal("(", ") ", ',', std::ios_base::dec, 0, ' ');
const ColorHelper ColorHelper::MultilineDecimal("rgb(", ")\n", ',', std::ios_base::dec, 0, ' ');
const ColorHelper ColorHelper::MultilineDecimalFixedWidth("rgb(", ")\n", ',', std::ios_base::dec, 3, ' ');
const ColorHelper ColorHelper::SingleLineHexadecimal("", " ", '\0', std::ios_base::hex | std::ios_base::uppercase, 2,
                                                     '0');
const ColorHelper ColorHelper::MultilineHexadecimal("", "\n", '\0', std::ios_base::hex | std::ios_base::uppercase, 2,
                                                    '0');

ColorHelper::ColorHelper(const std::string& prefix, const std::string& suffix, char separator,
                         std::ios_base::fmtflags flags, unsigned int width, char fill)
    : _prefix(prefix), _suffix(suffix), _width(width), _flags(flags), _fill(fill), _separator(separator)
{
}

std::ostream& ColorHelper::LogArray(std::ostream& os, const Color* colors, std::size_t count) const
{
    // Returns before the pointer check, so an empty list may come with a null pointer.
    if (count == 0)
        return os;
    const Color* data = colors;
    PRECONDITION(data);

    Oru::Wy::Core::StreamFlagsGuard guard(os, _flags, 0, _fill);
    // Drops the trailing blank or line break after the last colour: ") " becomes ")", and " "
    // becomes nothing.
    const std::string lastSuffix = _suffix.empty() ? std::string() : _suffix.substr(0, _suffix.size() - 1);
    for (std::size_t i = 0; i < count; ++i) {
        os.width(0);
        os << _prefix;
        // Set after the prefix, which would otherwise use the width up; Log reads it and applies
        // it to each component.
        os.width(_width);
        data[i].Log(os, _separator);
        os << (i + 1 < count ? _suffix : lastSuffix);
    }
    return os;
}

namespace {

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that IsHexDigit accepted; anything else would fall through to the upper-case
// arithmetic.
unsigned int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned int>(c - 'a' + 10);
    return static_cast<unsigned int>(c - 'A' + 10);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

bool ColorHelper::TryParse(std::string_view text, ColorRgb& color) const
{
    if (!_prefix.empty()) {
        // substr stops at the end of the text, so a text shorter than the prefix compares unequal
        // instead of throwing.
        if (text.substr(0, _prefix.size()) != _prefix)
            return false;
        text.remove_prefix(_prefix.size());
    }

    uint32_t value = 0;
    if ((_flags & std::ios_base::basefield) == std::ios_base::hex) {
        // Exactly six digits are needed, so trailing text fails here, whereas the decimal branch
        // stops at the first non-digit and ignores the rest.
        if (text.size() != 6)
            return false;
        for (const char c : text) {
            if (!IsHexDigit(c))
                return false;
            value = value << 4 | HexValue(c);
        }
    } else {
        std::size_t i = 0;
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (i == text.size() || text[i] < '0' || text[i] > '9')
            return false;
        // Unsigned arithmetic wraps modulo 2^32, which keeps the low 24 bits exact.
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    }

    // The narrowing casts keep the low eight bits of each shift: "FF3200" gives 0xFF3200, hence
    // 255, 50 and 0.
    color = ColorRgb{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return true;
}

Color ColorHelper::Parse(std::string_view text) const
{
    Color color{};
    const bool valid = TryParse(text, color);
    PRECONDITION(valid, "Invalid color " + std::string(text));
    return color;
}

} // namespace Oru::DevireController::Features
