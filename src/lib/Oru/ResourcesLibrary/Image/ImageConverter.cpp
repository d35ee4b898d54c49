// The OLED amber palette and the conversion of images into QImage.
#include "Oru/ResourcesLibrary/Image/ImageConverter.h"

#include "Oru/Wy/Core/Exception.h"

#include <cstring>

namespace Oru::ResourcesLibrary::Image {

// Turns a pixel buffer into a QImage of the format held in _format and scales it on request.
// Pixels of 8 bits or fewer are read as 4-bit levels and coloured through the palette, either by a
// colour table or pixel by pixel. For 32-bit pixels the rows are copied or have red and blue
// exchanged.
const uint8_t ImageConverter::palette[16][3] = {
    {0x00, 0x00, 0x00}, {0x08, 0x08, 0x01}, {0x29, 0x24, 0x09}, {0x33, 0x33, 0x00},
    {0x44, 0x44, 0x00}, {0x55, 0x55, 0x00}, {0x66, 0x66, 0x00}, {0x77, 0x77, 0x00},
    {0x88, 0x88, 0x00}, {0x99, 0x99, 0x00}, {0xAA, 0xAA, 0x00}, {0xBB, 0xBB, 0x00},
    {0xCC, 0xCC, 0x00}, {0xDD, 0xDD, 0x00}, {0xE1, 0xC1, 0x30}, {0xFD, 0xD8, 0x35},
};

int ImageConverter::_format = QImage::Format_RGBX8888;

QRgb ImageConverter::GetColor(int level)
{
    // The mask keeps the index within the 16 rows, so 18 reads row 2. Level 2 gives 0xFF292409.
    const uint8_t* c = palette[level & 0x0F];
    return 0xFF000000u | uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
}

QRgb ImageConverter::GetSwappedColor(int level)
{
    // Level 14 gives 0xFF30C1E1, which a little-endian machine stores as E1 C1 30 FF: red, green,
    // blue, filler.
    const uint8_t* c = palette[level & 0x0F];
    return 0xFF000000u | uint32_t{c[2]} << 16 | uint32_t{c[1]} << 8 | c[0];
}

QImage ImageConverter::ConvertImage(const MutableImage& image, QSize* size, const QSize& target)
{
    PRECONDITION(!image.IsEmpty());
    image.GetLine(0);
    const ImageInfo& info = image.Info();
    // Reports the size of the source, not that of the scaled result.
    if (size)
        *size = QSize(info.width, info.height);
    const auto qtFormat = static_cast<QImage::Format>(_format);
    QImage result(info.width, info.height, qtFormat);
    const uint32_t bits = ImageFormatHelper::BitsPerPixel(info.format);
    // Indexed pixels hold only the level, so the colours must come from this table.
    if (qtFormat == QImage::Format_Indexed8 && bits <= 8) {
        result.setColorCount(16);
        for (int i = 0; i < 16; ++i)
            result.setColor(i, GetColor(i));
    }
    const uint32_t bytes = info.GetBytes(info.width);
    for (int32_t y = 0; y < info.height; ++y) {
        const uint8_t* source = image.GetLine(static_cast<uint32_t>(y));
        uchar* target8 = result.scanLine(y);
        if (bits <= 8 && result.depth() == 8) {
            // Two pixels share a byte, the even one in the high nibble; each gets a whole byte in
            // the target.
            for (int32_t x = 0; x < info.width && static_cast<uint32_t>(x / 2) < bytes; ++x)
                target8[x] = x % 2 == 0 ? source[x / 2] >> 4 : source[x / 2] & 0x0F;
        } else if (result.depth() != 32) {
            // Only 32-bit and indexed targets are filled.
        } else if (bits <= 8) {
            auto* pixels = reinterpret_cast<uint32_t*>(target8);
            int32_t x = 0;
            for (uint32_t i = 0; i < bytes && x < info.width; ++i) {
                pixels[x++] = GetSwappedColor(source[i] >> 4);
                // With an odd width the last low nibble is padding: 5 pixels of 4 bits take 3
                // bytes, and a sixth pixel would run past the row's pixels.
                if (x < info.width)
                    pixels[x++] = GetSwappedColor(source[i] & 0x0F);
            }
        } else if (info.format == ImageFormat::Bgrx || info.format == ImageFormat::Bgra) {
            for (int32_t x = 0; x < info.width; ++x) {
                const uint8_t* p = source + 4 * x;
                uint8_t* q = target8 + 4 * x;
                // Blue-first pixels become red-first, the byte order of Format_RGBX8888.
                q[0] = p[2];
                q[1] = p[1];
                q[2] = p[0];
                q[3] = p[3];
            }
        } else if (info.format == ImageFormat::Rgbx || info.format == ImageFormat::Rgba) {
            // The byte order already fits, and the length leaves out the source row's padding.
            std::memcpy(target8, source, bytes);
        }
    }
    if ((target.width() <= 0 && target.height() <= 0) || target == QSize(info.width, info.height))
        return result;
    QImage scaled;
    if (target.height() <= 0)
        scaled = result.scaledToWidth(target.width(), Qt::FastTransformation);
    else if (target.width() <= 0)
        scaled = result.scaledToHeight(target.height(), Qt::FastTransformation);
    else
        scaled = result.scaled(target, Qt::KeepAspectRatio, Qt::FastTransformation);
    // Failed scaling falls back to the unscaled image.
    return scaled.isNull() ? result : scaled;
}

} // namespace Oru::ResourcesLibrary::Image
