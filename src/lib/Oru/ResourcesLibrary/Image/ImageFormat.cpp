// The pixel format table.
#include "Oru/ResourcesLibrary/Image/ImageFormat.h"

namespace Oru::ResourcesLibrary::Image {

namespace {

// Describes pixel formats by a constant table and converts between formats and bit sizes. The
// lookups index the table by enumerator value and fall back to its first row. The two size
// conversions are not inverses, since several formats share a size.
constexpr uint32_t Red = 0x00FF0000;
constexpr uint32_t Green = 0x0000FF00;
constexpr uint32_t Blue = 0x000000FF;
constexpr uint32_t Alpha = 0xFF000000;

// The rows must follow the order of the ImageFormat enumerators.
constexpr ImageFormatInfo formats[] = {
    {"Unknown", {0, 0, 0, 0}},
    {"Rgbx", {Red, Green, Blue, 0}},
    {"Rgba", {Red, Green, Blue, Alpha}},
    {"Bgrx", {Red, Green, Blue, 0}},
    {"Bgra", {Red, Green, Blue, Alpha}},
    {"Rgb24", {Red, Green, Blue, 0}},
    {"Bgr24", {Red, Green, Blue, 0}},
    {"Mono", {1, 0, 0, 0}},
    {"Gray4", {15, 0, 0, 0}},
    {"Gray8", {255, 0, 0, 0}},
    {"YCrCb16", {255, 63, 63, 0}},
    {"PlanarYCrCb16", {255, 63, 63, 0}},
};

constexpr unsigned formatCount = sizeof formats / sizeof formats[0];
// Catches a missing or surplus row, but not two rows in the wrong order.
static_assert(formatCount == static_cast<unsigned>(ImageFormat::PlanarYCrCb16) + 1);

} // namespace

uint32_t ImageFormatHelper::BitsPerPixel(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Unknown:
    case ImageFormat::Rgbx:
    case ImageFormat::Rgba:
    case ImageFormat::Bgrx:
    case ImageFormat::Bgra:
        return 32;
    case ImageFormat::Rgb24:
    case ImageFormat::Bgr24:
        return 24;
    case ImageFormat::Mono:
        return 1;
    case ImageFormat::Gray4:
        return 4;
    case ImageFormat::Gray8:
        return 8;
    default:
        return 16;
    }
}

ImageFormat ImageFormatHelper::GetFormat(uint32_t bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1:
        return ImageFormat::Mono;
    case 4:
        return ImageFormat::Gray4;
    case 8:
        return ImageFormat::Gray8;
    case 24:
        // A size cannot tell channel orders apart: Bgr24 has 24 bits, yet 24 gives Rgb24 back.
        return ImageFormat::Rgb24;
    case 32:
        return ImageFormat::Rgba;
    default:
        return ImageFormat::Unknown;
    }
}

const ImageFormatInfo& ImageFormatHelper::GetInfo(ImageFormat format)
{
    const auto index = static_cast<unsigned>(format);
    return formats[index < formatCount ? index : 0];
}

const char* ImageFormatHelper::GetString(unsigned format)
{
    // The range is checked before the cast because ImageFormat has only 8 bits; 257 would
    // otherwise become 1 and be named "Rgbx".
    return GetInfo(format < formatCount ? static_cast<ImageFormat>(format) : ImageFormat::Unknown).name;
}

} // namespace Oru::ResourcesLibrary::Image
