// The in-memory picture: 4-bit gray, two pixels a byte (left in the high nibble), top row first.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Oru::DevireController::Vorduc {

class Image
{
public:
    // Zero-filled pixel data of stride × height bytes.
    Image(uint16_t width, uint16_t height, uint16_t bitsPerPixel);

    // Reverses the rows of a buffer of rows × rowBytes bytes in place.
    static void ImplaceFlipVertical(std::vector<uint8_t>& data, int rowBytes, int rows);
    void ImplaceFlipVertical();
    // A new image with the rows in reverse order; this one is left unchanged.
    std::shared_ptr<Image> FlipVertical() const;

    uint16_t width;
    uint16_t height;
    uint16_t bitsPerPixel;
    // Bytes per row: the row's bits rounded up to whole 32-bit words.
    uint16_t stride;
    std::vector<uint8_t> data;
};

} // namespace Oru::DevireController::Vorduc
