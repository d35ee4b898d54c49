// Row access, copies between geometries, flips and negation of an owned image.
#include "Oru/ResourcesLibrary/Image/MutableImage.h"

#include "support/ImageGeometry.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Oru::ResourcesLibrary::Image::ImageFormat;
using Oru::ResourcesLibrary::Image::ImageInfo;
using Oru::ResourcesLibrary::Image::MutableImage;
using Oru::Testing::WhatOf;
namespace Exception = Oru::Wy::Core::Exception;

using Oru::Testing::Geometry;

namespace {

// An image whose byte i holds the value i + 1.
MutableImage Numbered(const ImageInfo& info)
{
    std::vector<uint8_t> bytes(info.GetSize());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
    MutableImage image(info);
    image.Copy(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return image;
}

std::vector<uint8_t> Row(const MutableImage& image, uint32_t y)
{
    const uint8_t* line = image.GetLine(y);
    return std::vector<uint8_t>(line, line + image.Info().stride);
}

} // namespace

// Catches an empty image that is not Rgbx or holds data.
TEST(MutableImageTest, DefaultAndEmptyImagesHoldNoData)
{
    const MutableImage image;
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(ImageFormat::Rgbx, image.Info().format);
    EXPECT_EQ(0, image.Info().width);
    EXPECT_TRUE(MutableImage::Empty.IsEmpty());
    EXPECT_EQ(ImageFormat::Rgbx, MutableImage::Empty.Info().format);
    // An image passes where its geometry is expected.
    const MutableImage gray(Geometry(ImageFormat::Gray8, 3, 2));
    const ImageInfo& info = gray;
    EXPECT_EQ(&gray.Info(), &info);
}

// Catches a row outside the image, a read of rows that do not exist, and rows that are
// not zero when first written.
TEST(MutableImageTest, GetLine)
{
    MutableImage image(Geometry(ImageFormat::Gray8, 3, 2));
    const MutableImage& readOnly = image;
    EXPECT_EQ("PreCondition !IsEmpty()", WhatOf<Exception::PreCondition>([&] { readOnly.GetLine(0); }, "no throw"));
    EXPECT_EQ("PreCondition y < static_cast<uint32_t>(_info.Height())",
              WhatOf<Exception::PreCondition>([&] { image.GetLine(2); }, "no throw"));
    EXPECT_TRUE(image.IsEmpty());

    uint8_t* second = image.GetLine(1);
    ASSERT_EQ(8u, image.Data().size());
    EXPECT_EQ(std::vector<uint8_t>(8, 0), image.Data());
    EXPECT_EQ(image.Data().data() + 4, second);
    second[0] = 7;
    EXPECT_EQ((std::vector<uint8_t>{7, 0, 0, 0}), Row(image, 1));
    EXPECT_EQ("PreCondition y < static_cast<uint32_t>(_info.Height())",
              WhatOf<Exception::PreCondition>([&] { readOnly.GetLine(2); }, "no throw"));
}

// Catches data of a size the geometry does not describe.
TEST(MutableImageTest, CopyOfDataNeedsTheGeometrysSize)
{
    MutableImage image(Geometry(ImageFormat::Gray4, 10, 2));
    const std::vector<uint8_t> bytes(17, 0x12);
    EXPECT_EQ("PreCondition size == _info.GetSize()",
              WhatOf<Exception::PreCondition>([&] { image.Copy(bytes.data(), 17); }, "no throw"));
    EXPECT_TRUE(image.IsEmpty());
    image.Copy(bytes.data(), 16);
    EXPECT_EQ(std::vector<uint8_t>(16, 0x12), image.Data());
}

// Catches a copy that writes more rows or row bytes than both images share, or clears
// what it does not copy.
TEST(MutableImageTest, CopyFromAnotherGeometryCopiesWhatFits)
{
    struct Case
    {
        const char* name;
        ImageInfo source;
        std::vector<uint8_t> expected;
    };
    // The target: Gray8, 6 x 3, stride 8, every byte 0xEE.
    const Case cases[] = {
        {"wider and taller", Geometry(ImageFormat::Gray8, 10, 4),
         {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 25, 26, 27, 28, 29, 30, 0xEE, 0xEE}},
        {"narrower and shorter", Geometry(ImageFormat::Gray8, 3, 2),
         {1, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 5, 6, 7, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
          0xEE, 0xEE, 0xEE}},
        // Bytes by the source's format: 2 Mono pixels take one byte.
        {"other format", Geometry(ImageFormat::Mono, 2, 3),
         {1, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 5, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 9, 0xEE, 0xEE, 0xEE,
          0xEE, 0xEE, 0xEE, 0xEE}},
        {"no rows", Geometry(ImageFormat::Gray8, 6, 0), std::vector<uint8_t>(24, 0xEE)},
    };
    for (const Case& c : cases) {
        MutableImage image(Geometry(ImageFormat::Gray8, 6, 3));
        const std::vector<uint8_t> filled(24, 0xEE);
        image.Copy(filled.data(), 24);
        const MutableImage source = Numbered(c.source);
        image.Copy(source.Data().data(), c.source);
        EXPECT_EQ(c.expected, image.Data()) << c.name;
    }
}

// Catches a copy into an image without data that leaves it empty or not zeroed, and a
// negative width that is not refused.
TEST(MutableImageTest, CopyFromAnotherGeometryIntoAnImageWithoutData)
{
    MutableImage image(Geometry(ImageFormat::Gray8, 2, 2));
    const MutableImage source = Numbered(Geometry(ImageFormat::Gray8, 1, 1));
    image.Copy(source.Data().data(), source.Info());
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}), image.Data());

    ImageInfo negative = Geometry(ImageFormat::Gray8, 1, 1);
    negative.width = -1;
    EXPECT_EQ("PreCondition x >= 0",
              WhatOf<Exception::PreCondition>([&] { image.Copy(source.Data().data(), negative); }, "no throw"));
}

// Catches rows swapped wrongly, the middle row moved, or the original changed by the copy.
TEST(MutableImageTest, FlipsReverseTheRows)
{
    struct Case
    {
        int height;
        std::vector<int> rowOrder;
    };
    const Case cases[] = {{1, {0}}, {2, {1, 0}}, {3, {2, 1, 0}}, {4, {3, 2, 1, 0}}};
    for (const Case& c : cases) {
        const MutableImage original = Numbered(Geometry(ImageFormat::Gray8, 4, c.height));
        const MutableImage before = original;
        const auto flipped = original.FlipVertical();
        EXPECT_EQ(before.Data(), original.Data()) << c.height << " rows";
        MutableImage inPlace = original;
        inPlace.ImplaceFlipVertical();
        for (int y = 0; y < c.height; ++y) {
            EXPECT_EQ(Row(original, static_cast<uint32_t>(c.rowOrder[y])), Row(*flipped, static_cast<uint32_t>(y)))
                << c.height << " rows, row " << y;
            EXPECT_EQ(Row(original, static_cast<uint32_t>(c.rowOrder[y])), Row(inPlace, static_cast<uint32_t>(y)))
                << c.height << " rows, row " << y;
        }
    }

    std::vector<uint8_t> buffer = {1, 1, 2, 2, 3, 3};
    MutableImage::ImplaceFlipVertical(buffer, 2, 3);
    EXPECT_EQ((std::vector<uint8_t>{3, 3, 2, 2, 1, 1}), buffer);
    MutableImage::ImplaceFlipVertical(buffer, 2, 0);
    EXPECT_EQ((std::vector<uint8_t>{3, 3, 2, 2, 1, 1}), buffer);
    EXPECT_THROW(MutableImage::ImplaceFlipVertical(buffer, 4, 2), Exception::PreCondition);
}

// Catches negation of the padding or of too few bytes, and a negative width accepted.
TEST(MutableImageTest, NegativeInvertsThePixelBytesOnly)
{
    // Gray4, 5 pixels: 3 bytes of pixels and 1 of padding per row.
    MutableImage image = Numbered(Geometry(ImageFormat::Gray4, 5, 2));
    image.ImplaceNegative();
    EXPECT_EQ((std::vector<uint8_t>{0xFE, 0xFD, 0xFC, 4, 0xFA, 0xF9, 0xF8, 8}), image.Data());

    ImageInfo negative(ImageFormat::Gray8);
    negative.width = -2;
    negative.height = 1;
    MutableImage bad(negative);
    EXPECT_EQ("PreCondition x >= 0", WhatOf<Exception::PreCondition>([&] { bad.ImplaceNegative(); }, "no throw"));
}
