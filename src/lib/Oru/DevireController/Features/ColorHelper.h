// Colour text formats: printing colour lists and parsing colours written as text.
#pragma once

#include "Oru/DevireController/Features/ColorRgb.h"

#include <cstddef>
#include <ios>
#include <ostream>
#include <string>
#include <string_view>

namespace Oru::DevireController::Features {

class ColorHelper
{
public:
    // (255,0,0) (0,255,0)
    static const ColorHelper SingleLineDecimal;
    // rgb(255,0,0) and rgb(0,255,0) on lines of their own
    static const ColorHelper MultilineDecimal;
    // rgb(255,  0,  0) and rgb(  0,255,  0) on lines of their own
    static const ColorHelper MultilineDecimalFixedWidth;
    // FF0000 00FF00
    static const ColorHelper SingleLineHexadecimal;
    // FF0000 and 00FF00 on lines of their own
    static const ColorHelper MultilineHexadecimal;

    ColorHelper(const std::string& prefix, const std::string& suffix, char separator, std::ios_base::fmtflags flags,
                unsigned int width, char fill);

    // Each colour between prefix and suffix; the last one's suffix loses its
    // last character. The stream's format is put back afterwards.
    std::ostream& LogArray(std::ostream& os, const Color* colors, std::size_t count) const;

    // The prefix (exact, case significant), then six hexadecimal digits in
    // a hexadecimal format or one decimal number otherwise, whose bits 16 to
    // 23, 8 to 15 and 0 to 7 are red, green and blue. The suffix is not
    // compared. `color` changes only on success.
    bool TryParse(std::string_view text, ColorRgb& color) const;
    // TryParse, or PreCondition "valid" with "Invalid color " and the text.
    Color Parse(std::string_view text) const;

private:
    std::string _prefix;
    std::string _suffix;
    unsigned int _width;
    std::ios_base::fmtflags _flags;
    char _fill;
    // 0 for none.
    char _separator;
};

} // namespace Oru::DevireController::Features
