// Icon frames.
#include "vorduc/FadeBorder.h"

#include <algorithm>

// Draws a one-pixel frame into packed 4-bit icons, with the brightness taken from the icon type.
bool fadeBorder = false;

namespace {

constexpr std::size_t rowBytes = 24;
constexpr std::size_t rows = 16;

bool IsFramed(unsigned type)
{
    return !((type >= 1 && type <= 95) || (type >= 199 && type <= 212));
}

} // namespace

void FadeBorder(IconType type, std::vector<uint8_t>& pixels)
{
    const auto value = static_cast<unsigned>(type);
    if (!IsFramed(value) || pixels.size() != rowBytes * rows)
        return;
    const uint8_t level = value % 2 != 0 ? 15 : 3;
    // Two pixels share a byte: level 3 gives 0x33 and level 15 gives 0xFF.
    const auto both = static_cast<uint8_t>(level << 4 | level);
    std::fill(pixels.begin(), pixels.begin() + rowBytes, both);
    std::fill(pixels.end() - rowBytes, pixels.end(), both);
    for (std::size_t r = 1; r + 1 < rows; ++r) {
        uint8_t& first = pixels[r * rowBytes];
        uint8_t& last = pixels[r * rowBytes + rowBytes - 1];
        // The masks keep the neighbouring pixel: the frame takes the high half on the left, the
        // low half on the right.
        first = static_cast<uint8_t>((first & 0x0F) | level << 4);
        last = static_cast<uint8_t>((last & 0xF0) | level);
    }
}
