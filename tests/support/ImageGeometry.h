// The geometry of a tightly packed test image.
#pragma once

#include "Oru/ResourcesLibrary/Image/ImageInfo.h"

namespace Oru::Testing {

// Rows at the format's stride for `width`; the row order as ImageInfo has it by default.
inline Oru::ResourcesLibrary::Image::ImageInfo Geometry(Oru::ResourcesLibrary::Image::ImageFormat format, int width,
                                                        int height)
{
    Oru::ResourcesLibrary::Image::ImageInfo info(format);
    info.width = width;
    info.height = height;
    info.stride = info.GetStride(width);
    return info;
}

// The same with the row order given.
inline Oru::ResourcesLibrary::Image::ImageInfo Geometry(Oru::ResourcesLibrary::Image::ImageFormat format, int width,
                                                        int height, bool topDown)
{
    Oru::ResourcesLibrary::Image::ImageInfo info = Geometry(format, width, height);
    info.topDown = topDown ? 1 : 0;
    return info;
}

} // namespace Oru::Testing
