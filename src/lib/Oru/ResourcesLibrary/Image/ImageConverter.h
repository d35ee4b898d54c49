// Conversion of images into QImage, with the OLED amber palette and optional scaling.
#pragma once

#include "Oru/ResourcesLibrary/Image/MutableImage.h"

#include <QImage>
#include <QSize>

#include <cstdint>

namespace Oru::ResourcesLibrary::Image {

class ImageConverter
{
public:
    // Red, green and blue of the 16 grey levels.
    static const uint8_t palette[16][3];
    // The QImage::Format of converted images; changing it while another thread converts is
    // not allowed.
    static int _format;

    // 0xFF000000 | red << 16 | green << 8 | blue.
    static QRgb GetColor(int level);
    // 0xFF000000 | blue << 16 | green << 8 | red: the word of a Format_RGBX8888 pixel.
    static QRgb GetSwappedColor(int level);
    // Images of 8 bits per pixel or fewer are taken as 4-bit levels. A target of 0 or less
    // in one side scales by the other; both 0 or less, or the image's size, scale nothing.
    static QImage ConvertImage(const MutableImage& image, QSize* size, const QSize& target);
};

} // namespace Oru::ResourcesLibrary::Image
