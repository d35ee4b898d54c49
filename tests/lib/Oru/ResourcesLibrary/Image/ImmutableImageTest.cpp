// The geometry of compiled-in images and their mutable copies.
#include "Oru/ResourcesLibrary/Image/ImmutableImage.h"

#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <vector>

using Oru::ResourcesLibrary::Image::ImageFormat;
using Oru::ResourcesLibrary::Image::ImageFormatHelper;
using Oru::ResourcesLibrary::Image::ImmutableImage;
using Oru::ResourcesLibrary::Image::ImmutableImageHeader;
using Oru::Testing::WhatOf;
namespace Exception = Oru::Wy::Core::Exception;

// Catches a wrong format, stride, size or flag, and pixels not copied or copied short.
TEST(ImmutableImageTest, MakeMutableGeometry)
{
    struct Case
    {
        ImmutableImageHeader header;
        ImageFormat format;
        uint32_t stride;
    };
    const Case cases[] = {
        {{48, 16, 4, 0}, ImageFormat::Gray4, 24},
        {{256, 64, 4, 0}, ImageFormat::Gray4, 128},
        {{10, 2, 4, 0}, ImageFormat::Gray4, 8},
        {{10, 3, 1, 0}, ImageFormat::Mono, 4},
        {{9, 1, 1, 0}, ImageFormat::Mono, 4},
        {{10, 2, 8, 0}, ImageFormat::Gray8, 12},
        {{10, 1, 24, 0}, ImageFormat::Rgb24, 32},
        {{5, 2, 32, 0x7F}, ImageFormat::Rgba, 20},
        {{0, 0, 4, 0}, ImageFormat::Gray4, 0},
    };
    for (const Case& c : cases) {
        const auto& h = c.header;
        std::vector<uint8_t> pixels(c.stride * h.height);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 7 + 1);
        const ImmutableImage image(&c.header, pixels.data());

        const auto copy = image.MakeMutable();
        const auto& info = copy->Info();
        const std::string name = std::to_string(h.width) + "x" + std::to_string(h.height) + " at " + std::to_string(h.bitsPerPixel);
        EXPECT_EQ(h.width, info.width) << name;
        EXPECT_EQ(h.height, info.height) << name;
        EXPECT_EQ(c.format, info.format) << name;
        EXPECT_EQ(c.stride, info.stride) << name;
        EXPECT_EQ(1u, info.topDown) << name;
        EXPECT_EQ(0u, info.size) << name;
        EXPECT_EQ(h.extra, info.extra) << name;
        EXPECT_EQ(pixels, copy->Data()) << name;
        EXPECT_EQ(info.stride, image.GetInfo().stride) << name;
    }
}

// Catches a copy made from a header whose own row size differs from the stride rule's.
TEST(ImmutableImageTest, HeaderRowsThatMissTheStrideAreRefused)
{
    const ImmutableImageHeader headers[] = {
        // One Mono pixel: the header's rows take 0 bytes, the stride rule 4.
        {1, 2, 1, 0},
        // 33 Mono pixels: 4 against 8.
        {33, 1, 1, 0},
        // 16 bits a pixel is Unknown, whose 32 bits give a stride of 16 against the header's 8.
        {4, 1, 16, 0},
    };
    const std::vector<uint8_t> pixels(64, 0);
    for (const auto& header : headers) {
        const ImmutableImage image(&header, pixels.data());
        EXPECT_EQ("PreCondition size == _info.GetSize()",
                  WhatOf<Exception::PreCondition>([&] { image.MakeMutable(); }, "no throw"))
            << header.width << " at " << unsigned{header.bitsPerPixel};
    }
    EXPECT_EQ(ImageFormat::Unknown, ImmutableImage(&headers[2], pixels.data()).GetInfo().format);
}
