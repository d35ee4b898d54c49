// Pixel formats and their table of names, sizes and channel masks.
#pragma once

#include <cstdint>

namespace Oru::ResourcesLibrary::Image {

// The layout of one pixel. Channel names give the byte order in memory, first byte first.
// Gray4 holds two pixels a byte, the left one in the high nibble, 0 black and 15 white;
// Mono eight pixels a byte, the left one in the most significant bit.
enum class ImageFormat : uint8_t
{
    Unknown = 0,
    Rgbx = 1,
    Rgba = 2,
    Bgrx = 3,
    Bgra = 4,
    Rgb24 = 5,
    Bgr24 = 6,
    Mono = 7,
    Gray4 = 8,
    Gray8 = 9,
    YCrCb16 = 10,
    PlanarYCrCb16 = 11,
};

// The masks are red or luminance, green or red chroma, blue or blue chroma, and alpha; the
// red-first and blue-first formats share them.
struct ImageFormatInfo
{
    const char* name;
    uint32_t channelMasks[4];
};

class ImageFormatHelper
{
public:
    // 32 for Unknown and the 32-bit formats, 24, 1, 4 and 8 for the others, 16 for every
    // value above Gray8, also beyond the table.
    static uint32_t BitsPerPixel(ImageFormat format);
    // The format of a pixel size: Mono, Gray4, Gray8, Rgb24 or Rgba; Unknown for any other.
    static ImageFormat GetFormat(uint32_t bitsPerPixel);
    // Values beyond the table give the entry of Unknown.
    static const ImageFormatInfo& GetInfo(ImageFormat format);
    static const char* GetString(unsigned format);
};

} // namespace Oru::ResourcesLibrary::Image
