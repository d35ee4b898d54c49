// An RGB colour of three 8-bit components, packed as the LED packets carry it.
#pragma once

#include <cstdint>
#include <ostream>

namespace Oru::DevireController::Features {

// A plain value: arrays of it are the LED byte layout (red, green, blue).
struct ColorRgb
{
    static constexpr uint32_t Full = 255;

    uint8_t red;
    uint8_t green;
    uint8_t blue;

    // Each component at most Full, else PreCondition.
    static ColorRgb Build(uint32_t red, uint32_t green, uint32_t blue);

    // The three components as unsigned numbers in the stream's base, each
    // padded to the width and fill the stream had on entry.
    std::ostream& Log(std::ostream& os) const;
    // The same with `separator` after red and after green; 0 for none.
    std::ostream& Log(std::ostream& os, char separator) const;
    // Decimal, three wide, blank filled: "255, 50,  0".
    std::ostream& LogDec(std::ostream& os, char separator) const;
    // Two hexadecimal digits per component: "ff3200" and "FF3200".
    std::ostream& LogHexLower(std::ostream& os) const;
    std::ostream& LogHexUpper(std::ostream& os) const;
};

static_assert(sizeof(ColorRgb) == 3 && alignof(ColorRgb) == 1, "colour arrays are the LED byte layout");

inline bool operator==(const ColorRgb& a, const ColorRgb& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

inline bool operator!=(const ColorRgb& a, const ColorRgb& b)
{
    return !(a == b);
}

using Color = ColorRgb;

} // namespace Oru::DevireController::Features
