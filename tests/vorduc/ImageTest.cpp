// The in-memory picture and the vertical flips.
#include "vorduc/Bmp.h"
#include "vorduc/Image.h"

#include <gtest/gtest.h>

#include <vector>

using Oru::DevireController::Vorduc::Bmp;
using Oru::DevireController::Vorduc::Image;

// Catches a stride not rounded to whole 32-bit words or pixel data not zeroed.
TEST(ImageTest, StrideAndData)
{
    const struct
    {
        uint16_t width;
        uint16_t height;
        uint16_t bits;
        uint16_t stride;
    } cases[] = {{48, 16, 4, 24}, {256, 64, 4, 128}, {1, 1, 4, 4}, {9, 2, 4, 8}, {0, 5, 4, 0},
                 {65535, 1, 4, 32768}, {3, 2, 24, 12}, {33, 1, 1, 8}};
    for (const auto& c : cases) {
        const Image image(c.width, c.height, c.bits);
        EXPECT_EQ(c.stride, image.stride) << c.width;
        EXPECT_EQ(std::vector<uint8_t>(std::size_t(c.stride) * c.height, 0), image.data) << c.width;
        EXPECT_EQ(c.bits, image.bitsPerPixel);
    }
}

namespace {

std::vector<uint8_t> Rows(int rows)
{
    std::vector<uint8_t> data;
    for (int r = 0; r < rows; ++r)
        data.insert(data.end(), {uint8_t(r), uint8_t(r + 10)});
    return data;
}

} // namespace

// Catches the middle row moved, rows swapped twice, or short buffers touched.
TEST(ImageTest, FlipRows)
{
    auto three = Rows(3);
    Image::ImplaceFlipVertical(three, 2, 3);
    EXPECT_EQ((std::vector<uint8_t>{2, 12, 1, 11, 0, 10}), three);
    auto four = Rows(4);
    Bmp::FlipVertical(four, 2, 4);
    EXPECT_EQ((std::vector<uint8_t>{3, 13, 2, 12, 1, 11, 0, 10}), four);
    auto one = Rows(1);
    Bmp::FlipVertical(one, 2, 1);
    EXPECT_EQ(Rows(1), one);
    std::vector<uint8_t> none;
    Image::ImplaceFlipVertical(none, 2, 0);
    EXPECT_TRUE(none.empty());
}

// Catches a flip that changes its source or loses the sizes.
TEST(ImageTest, FlipVerticalCopies)
{
    Image image(8, 3, 4);
    image.data = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const auto flipped = image.FlipVertical();
    EXPECT_EQ((std::vector<uint8_t>{8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3}), flipped->data);
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), image.data);
    EXPECT_EQ(8, flipped->width);
    EXPECT_EQ(3, flipped->height);
    EXPECT_EQ(4, flipped->stride);
    image.ImplaceFlipVertical();
    EXPECT_EQ(flipped->data, image.data);
}
