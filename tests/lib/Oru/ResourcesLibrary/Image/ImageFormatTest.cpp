// The pixel format table, the byte and stride rules of a geometry.
#include "Oru/ResourcesLibrary/Image/ImageFormat.h"
#include "Oru/ResourcesLibrary/Image/ImageInfo.h"

#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using Oru::ResourcesLibrary::Image::ImageFormat;
using Oru::ResourcesLibrary::Image::ImageFormatHelper;
using Oru::ResourcesLibrary::Image::ImageInfo;
using Oru::Testing::WhatOf;
namespace Exception = Oru::Wy::Core::Exception;

namespace {

// Checks the pixel format lookups and the row arithmetic built on them. formatTable holds the
// expected name, bit count and masks of twelve formats, written out by hand so that the lookups
// are compared with values they did not produce. The first test walks that table; the next two
// cover values past its end and the way back from a bit count to a format. The ImageInfo tests
// then check how a width becomes bytes and a padded stride, and which fields a new geometry starts
// with. The tests share no changing state, so their order does not matter.
struct FormatRow
{
    ImageFormat format;
    const char* name;
    uint32_t bitsPerPixel;
    // Compared one by one with channelMasks[0] to channelMasks[3]; a channel the format lacks is
    // 0.
    std::array<uint32_t, 4> masks;
};

// Red-first and blue-first formats carry the same masks, as Rgbx and Bgrx show, so a mask does not
// tell the byte order. Unknown has no masks but still counts 32 bits.
const FormatRow formatTable[] = {
    {ImageFormat::Unknown, "Unknown", 32, {0, 0, 0, 0}},
    {ImageFormat::Rgbx, "Rgbx", 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}},
    {ImageFormat::Rgba, "Rgba", 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},
    {ImageFormat::Bgrx, "Bgrx", 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}},
    {ImageFormat::Bgra, "Bgra", 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},
    {ImageFormat::Rgb24, "Rgb24", 24, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}},
    {ImageFormat::Bgr24, "Bgr24", 24, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}},
    {ImageFormat::Mono, "Mono", 1, {1, 0, 0, 0}},
    {ImageFormat::Gray4, "Gray4", 4, {15, 0, 0, 0}},
    {ImageFormat::Gray8, "Gray8", 8, {255, 0, 0, 0}},
    {ImageFormat::YCrCb16, "YCrCb16", 16, {255, 63, 63, 0}},
    {ImageFormat::PlanarYCrCb16, "PlanarYCrCb16", 16, {255, 63, 63, 0}},
};

} // namespace

// Catches a wrong entry, a shifted row or a name that differs from the value's.
TEST(ImageFormatTest, EveryFormatHasItsNameSizeAndMasks)
{
    for (const FormatRow& row : formatTable) {
        const auto value = static_cast<unsigned>(row.format);
        const auto& info = ImageFormatHelper::GetInfo(row.format);
        EXPECT_STREQ(row.name, info.name) << value;
        EXPECT_STREQ(row.name, ImageFormatHelper::GetString(value)) << value;
        EXPECT_EQ(row.bitsPerPixel, ImageFormatHelper::BitsPerPixel(row.format)) << row.name;
        // The outer parentheses keep the commas of the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(row.masks, (std::array<uint32_t, 4>{info.channelMasks[0], info.channelMasks[1], info.channelMasks[2],
                                                       info.channelMasks[3]}))
            << row.name;
    }
}

// Catches a lookup that reads past the table or gives a size other than 16 beyond it.
TEST(ImageFormatTest, ValuesBeyondTheTableAreUnknownWithSixteenBits)
{
    // 12 is the first number after the twelve rows of formatTable, and 255 the largest that fits a
    // byte.
    for (unsigned value : {12u, 100u, 255u}) {
        const auto format = static_cast<ImageFormat>(value);
        EXPECT_STREQ("Unknown", ImageFormatHelper::GetInfo(format).name) << value;
        EXPECT_STREQ("Unknown", ImageFormatHelper::GetString(value)) << value;
        // Not the size of ImageFormat::Unknown, which is 32: two formats that both read "Unknown"
        // can differ in size.
        EXPECT_EQ(16u, ImageFormatHelper::BitsPerPixel(format)) << value;
    }
    // These go to GetString alone, which takes the plain number without a cast to the enum.
    EXPECT_STREQ("Unknown", ImageFormatHelper::GetString(256));
    EXPECT_STREQ("Unknown", ImageFormatHelper::GetString(0xFFFFFFFF));
}

// Catches a pixel size mapped to a blue-first or other format, or 16 bits mapped at all.
TEST(ImageFormatTest, GetFormatKnowsFiveSizes)
{
    // Not the inverse of BitsPerPixel: Rgbx has 32 bits, yet 32 gives back Rgba. 16 gives Unknown
    // although two formats have that size.
    const std::pair<uint32_t, ImageFormat> cases[] = {
        {1, ImageFormat::Mono},     {4, ImageFormat::Gray4},    {8, ImageFormat::Gray8},
        {24, ImageFormat::Rgb24},   {32, ImageFormat::Rgba},    {16, ImageFormat::Unknown},
        {0, ImageFormat::Unknown},  {2, ImageFormat::Unknown},  {64, ImageFormat::Unknown},
    };
    for (const auto& [bits, format] : cases)
        EXPECT_EQ(format, ImageFormatHelper::GetFormat(bits)) << bits;
}

// Catches bytes that round down, a stride not rounded up to four bytes, or a wrong size.
TEST(ImageInfoTest, BytesAndStrideOfARow)
{
    struct Case
    {
        ImageFormat format;
        int width;
        uint32_t bytes;
        uint32_t stride;
    };
    // Bits round up to whole bytes, then bytes to a multiple of four. Mono at 33 pixels is 33
    // bits, so 5 bytes and a stride of 8; Gray4 at 10 pixels is 40 bits, so 5 bytes and again 8.
    // Unknown counts as 32 bits, so 3 pixels take 12.
    const Case cases[] = {
        {ImageFormat::Gray4, 10, 5, 8},   {ImageFormat::Mono, 10, 2, 4},     {ImageFormat::Rgb24, 10, 30, 32},
        {ImageFormat::Rgbx, 10, 40, 40},  {ImageFormat::Gray8, 10, 10, 12},  {ImageFormat::YCrCb16, 3, 6, 8},
        {ImageFormat::Mono, 1, 1, 4},     {ImageFormat::Mono, 33, 5, 8},     {ImageFormat::Gray4, 48, 24, 24},
        {ImageFormat::Gray4, 256, 128, 128}, {ImageFormat::Gray4, 0, 0, 0},  {ImageFormat::Unknown, 3, 12, 12},
    };
    for (const Case& c : cases) {
        // The width field stays 0 here; both methods work from the width they are given.
        ImageInfo info(c.format);
        EXPECT_EQ(c.bytes, info.GetBytes(c.width)) << ImageFormatHelper::GetString(static_cast<unsigned>(c.format)) << " " << c.width;
        EXPECT_EQ(c.stride, info.GetStride(c.width)) << ImageFormatHelper::GetString(static_cast<unsigned>(c.format)) << " " << c.width;
    }
    EXPECT_EQ("PreCondition x >= 0",
              WhatOf<Exception::PreCondition>([] { ImageInfo(ImageFormat::Mono).GetBytes(-1); }, "no throw"));
}

// Catches a constructor that leaves a field unset, and an empty geometry of another format.
TEST(ImageInfoTest, ConstructorClearsAllButTheFormat)
{
    const ImageInfo info(ImageFormat::Gray4);
    EXPECT_EQ(0, info.width);
    EXPECT_EQ(0, info.height);
    EXPECT_EQ(0u, info.size);
    EXPECT_EQ(0u, info.stride);
    EXPECT_EQ(0u, info.topDown);
    EXPECT_EQ(ImageFormat::Gray4, info.format);
    EXPECT_EQ(0u, info.extra);
    // The shared empty geometry is Rgbx, not Unknown, so its format cannot be used to recognise
    // it.
    EXPECT_EQ(ImageFormat::Rgbx, ImageInfo::Empty.format);
    EXPECT_EQ(0u, ImageInfo::Empty.GetSize());

    // The size is stride times height, 12 * 3 = 36, even though width and the size field are still
    // 0. A caller has to set the stride before asking for the size.
    ImageInfo rows(ImageFormat::Gray8);
    rows.stride = 12;
    rows.height = 3;
    EXPECT_EQ(3, rows.Height());
    EXPECT_EQ(36u, rows.GetSize());
}
