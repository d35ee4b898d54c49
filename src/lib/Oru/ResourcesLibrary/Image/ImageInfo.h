// The geometry of a pixel buffer.
#pragma once

#include "Oru/ResourcesLibrary/Image/ImageFormat.h"
#include "Oru/Wy/Core/Exception.h"

#include <cstdint>

namespace Oru::ResourcesLibrary::Image {

struct ImageInfo
{
    // Every field 0 or clear but the format.
    constexpr explicit ImageInfo(ImageFormat imageFormat) : format(imageFormat) {}

    // The geometry of the empty image: ImageInfo(Rgbx).
    static const ImageInfo Empty;

    // Pixels per row and number of rows.
    int32_t width = 0;
    int32_t height = 0;
    // The data bytes when they are not stride * height; 0 means stride * height.
    uint32_t size = 0;
    // Bytes from the start of one row to the start of the next: GetStride(width) wherever
    // an ImageInfo is made.
    uint32_t stride = 0;
    // Set when the first row of the data is the picture's top row.
    uint16_t topDown = 0;
    ImageFormat format;
    // A byte carried over from the header of a compiled-in image; nothing interprets it.
    uint8_t extra = 0;

    // The bytes that x pixels take: (x * bits per pixel + 7) / 8.
    uint32_t GetBytes(int x) const
    {
        PRECONDITION(x >= 0);
        return static_cast<uint32_t>((static_cast<uint64_t>(x) * ImageFormatHelper::BitsPerPixel(format) + 7) / 8);
    }
    // The row length of x pixels under the stride rule: GetBytes(x) rounded up to a multiple of 4.
    uint32_t GetStride(int x) const { return (GetBytes(x) + 3) & ~uint32_t{3}; }
    int Height() const { return height; }
    uint32_t Stride() const { return stride; }
    bool HasDimensions(int32_t w, int32_t h) const { return width == w && height == h; }
    uint32_t GetSize() const { return stride * static_cast<uint32_t>(height); }
};

} // namespace Oru::ResourcesLibrary::Image
