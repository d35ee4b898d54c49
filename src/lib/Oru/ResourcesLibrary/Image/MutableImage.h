// An image that owns its pixel rows.
#pragma once

#include "Oru/ResourcesLibrary/Image/ImageInfo.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Oru::ResourcesLibrary::Image {

// Its geometry, then `height` rows of `stride` bytes, the first row first; the bytes of a
// row after GetBytes(width) are padding. Copied and moved by value.
class MutableImage
{
public:
    // ImageInfo(Rgbx) without data.
    MutableImage();
    // That geometry without data.
    explicit MutableImage(const ImageInfo& info);

    static const MutableImage Empty;

    const ImageInfo& Info() const { return _info; }
    operator const ImageInfo&() const { return _info; }
    const std::vector<uint8_t>& Data() const { return _data; }

    bool IsEmpty() const { return _data.empty(); }

    // Row y; an image without data first gets stride * height zero bytes.
    uint8_t* GetLine(uint32_t y);
    // Row y of an image that holds data.
    const uint8_t* GetLine(uint32_t y) const;

    // Replaces the data with `size` bytes, which must be GetSize().
    void Copy(const void* data, uint32_t size);
    // Copies the rows and row bytes that both geometries share from `source`; the rest of
    // this image's data keeps its bytes. An image without data first gets zero bytes.
    void Copy(const void* source, const ImageInfo& sourceInfo);

    // A separate copy with the rows in reverse order; this image is unchanged.
    std::shared_ptr<MutableImage> FlipVertical() const;
    // Reverses the order of the rows in place.
    void ImplaceFlipVertical();
    // Reverses the order of `height` rows of `stride` bytes of any buffer.
    static void ImplaceFlipVertical(std::vector<uint8_t>& data, int stride, int height);
    // Inverts every bit of the pixel bytes; the padding keeps its bytes.
    void ImplaceNegative();

private:
    // Whether the data reaches the first `bytes` bytes of `rows` rows.
    bool Holds(int64_t rows, uint64_t bytes) const;

    ImageInfo _info;
    std::vector<uint8_t> _data;
};

} // namespace Oru::ResourcesLibrary::Image
