// Picture construction and vertical flips.
#include "vorduc/Image.h"

#include <algorithm>

namespace Oru::DevireController::Vorduc {

// Builds zeroed pictures and reverses their row order, in place or into a copy. The flips move
// whole rows of `stride` bytes, so pixels and padding within a row stay as they are. `data` is
// sized from `stride`, which must therefore stay declared before it. A row of 48 pixels at 4 bits
// has 192 bits: (192 + 31) / 32 * 4 gives 24 bytes.
Image::Image(uint16_t width, uint16_t height, uint16_t bitsPerPixel)
    : width(width), height(height), bitsPerPixel(bitsPerPixel),
      stride(static_cast<uint16_t>((static_cast<uint32_t>(width) * bitsPerPixel + 31) / 32 * 4)),
      data(static_cast<std::size_t>(stride) * height, 0)
{
}

// The buffer must hold at least rows × rowBytes bytes; the size is not checked.
void Image::ImplaceFlipVertical(std::vector<uint8_t>& data, int rowBytes, int rows)
{
    if (rows < 2)
        return;
    std::vector<uint8_t> row(static_cast<std::size_t>(rowBytes));
    // Swaps from the outside in through one spare row: of 5 rows, 0 and 4 change places, then 1
    // and 3, and row 2 stays.
    for (int i = 0; i < rows / 2; ++i) {
        const auto top = data.begin() + static_cast<std::ptrdiff_t>(i) * rowBytes;
        const auto bottom = data.begin() + static_cast<std::ptrdiff_t>(rows - 1 - i) * rowBytes;
        std::copy(top, top + rowBytes, row.begin());
        std::copy(bottom, bottom + rowBytes, top);
        std::copy(row.begin(), row.end(), bottom);
    }
}

void Image::ImplaceFlipVertical()
{
    ImplaceFlipVertical(data, stride, height);
}

std::shared_ptr<Image> Image::FlipVertical() const
{
    auto flipped = std::make_shared<Image>(width, height, bitsPerPixel);
    for (int y = 0; y < height; ++y) {
        // Counts from the bottom: the copy's row 0 comes from row height - 1.
        const auto source = data.begin() + static_cast<std::ptrdiff_t>(height - 1 - y) * stride;
        std::copy(source, source + stride, flipped->data.begin() + static_cast<std::ptrdiff_t>(y) * stride);
    }
    return flipped;
}

} // namespace Oru::DevireController::Vorduc
