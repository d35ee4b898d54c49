// A read-only image over constant memory, as compiled into a program.
#pragma once

#include "Oru/ResourcesLibrary/Image/ImageInfo.h"
#include "Oru/ResourcesLibrary/Image/MutableImage.h"

#include <cstdint>
#include <memory>

namespace Oru::ResourcesLibrary::Image {

// The six bytes before a compiled-in image's pixels.
struct ImmutableImageHeader
{
    uint16_t width;
    uint16_t height;
    uint8_t bitsPerPixel;
    uint8_t extra;
};
static_assert(sizeof(ImmutableImageHeader) == 6);

// Holds the header and the pixel rows (stride rule, top row first) without owning them;
// both must outlive the image.
class ImmutableImage
{
public:
    ImmutableImage(const ImmutableImageHeader* header, const uint8_t* data) : _header(header), _data(data) {}

    // Width, height and extra from the header, the format of its pixel size, the stride by
    // the stride rule, top-down, size 0.
    ImageInfo GetInfo() const;
    const uint8_t* Data() const { return _data; }

    // A new image with GetInfo() and a copy of the pixels. The header's data size,
    // height * ((width * bits per pixel / 8 + 3) with the two low bits cleared), must be
    // stride * height of that geometry.
    std::shared_ptr<MutableImage> MakeMutable() const;

private:
    const ImmutableImageHeader* _header;
    const uint8_t* _data;
};

} // namespace Oru::ResourcesLibrary::Image
