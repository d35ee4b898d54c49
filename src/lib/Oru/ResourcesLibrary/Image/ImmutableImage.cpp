// The geometry and the mutable copy of a compiled-in image.
#include "Oru/ResourcesLibrary/Image/ImmutableImage.h"

namespace Oru::ResourcesLibrary::Image {

// Derives the geometry of a compiled-in image from its header, and copies its pixels into a new
// buffer made with that same geometry.
ImageInfo ImmutableImage::GetInfo() const
{
    ImageInfo info(ImageFormatHelper::GetFormat(_header->bitsPerPixel));
    info.width = _header->width;
    info.height = _header->height;
    info.stride = info.GetStride(info.width);
    info.topDown = 1;
    info.extra = _header->extra;
    return info;
}

std::shared_ptr<MutableImage> ImmutableImage::MakeMutable() const
{
    auto image = std::make_shared<MutableImage>(GetInfo());
    // A width of 128 at 4 bits gives 64 + 3, cut to 64 bytes a row.
    const uint32_t rowBytes = (uint32_t{_header->width} * _header->bitsPerPixel / 8 + 3) & ~uint32_t{3};
    image->Copy(_data, rowBytes * _header->height);
    return image;
}

} // namespace Oru::ResourcesLibrary::Image
