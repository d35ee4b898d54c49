// PNG and JPEG round trips through Qt, the amber palette, swapped colours and scaling.
#include "Oru/ResourcesLibrary/Image/ImageConverter.h"
#include "Oru/ResourcesLibrary/Image/QtCodec.h"
#include "Oru/ResourcesLibrary/ResourcesLibraryException.h"

#include "support/ImageGeometry.h"
#include "support/ExceptionText.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Oru::ResourcesLibrary::Image;
using Oru::ResourcesLibrary::ResourcesLibraryException;
using Oru::Testing::TemporaryFolder;
using Oru::Testing::WhatOf;
namespace Exception = Oru::Wy::Core::Exception;

namespace {

// Top-down rows, as the codecs write them.
ImageInfo Geometry(ImageFormat format, int width, int height)
{
    // The qualified name reaches the shared helper instead of this function of the same name; the
    // last argument sets the row order.
    return Oru::Testing::Geometry(format, width, height, true);
}

MutableImage Gray4Icon()
{
    MutableImage image(Geometry(ImageFormat::Gray4, 48, 16));
    // 48 pixels of 4 bits fill 24 bytes, the whole stride, so the loops leave no byte unset. The
    // two values alternate along x and y, which makes neighbouring rows differ and a shifted or
    // swapped row visible.
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 24; ++x)
            image.GetLine(y)[x] = static_cast<uint8_t>((x + y) % 2 == 0 ? 0xF0 : 0x3C);
    return image;
}

std::string Head(const std::string& path, size_t count)
{
    std::ifstream file(path, std::ios::binary);
    std::string bytes(count, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(count));
    // gcount cuts the result to what was read: a short file gives fewer bytes and a missing one an
    // empty string, so the comparison fails instead of matching padding.
    return bytes.substr(0, static_cast<size_t>(file.gcount()));
}

class QtCodecTest : public testing::Test
{
protected:
    std::string PathOf(const char* name) const { return (folder.Path() / name).string(); }

    TemporaryFolder folder{"oru-qt"};
};

TEST(ImageConverterTest, PaletteWords)
{
    // The words are 0xAARRGGBB. The swapped form exchanges red and blue, FDD835 to 35D8FD, and
    // leaves alpha at FF.
    EXPECT_EQ(ImageConverter::GetColor(15), 0xFFFDD835u);
    EXPECT_EQ(ImageConverter::GetSwappedColor(15), 0xFF35D8FDu);
    EXPECT_EQ(ImageConverter::GetColor(2), 0xFF292409u);
    EXPECT_EQ(ImageConverter::GetColor(0), 0xFF000000u);
}

// Catches swapped red and blue or a wrong nibble order in the amber rendering.
TEST(ImageConverterTest, Gray4RendersAmberThenBlack)
{
    MutableImage image(Geometry(ImageFormat::Gray4, 2, 1));
    // The high nibble is the left pixel: level 15 gives FD D8 35, then level 0 gives black.
    image.GetLine(0)[0] = 0xF0;
    const QImage converted = ImageConverter::ConvertImage(image, nullptr, QSize());
    // The byte check below depends on this format, whose bytes lie in memory as red, green, blue
    // and a filler of FF on every platform.
    ASSERT_EQ(converted.format(), QImage::Format_RGBX8888);
    const uchar* pixel = converted.constScanLine(0);
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 8), (std::vector<uint8_t>{0xFD, 0xD8, 0x35, 0xFF, 0, 0, 0, 0xFF}));
}

TEST(ImageConverterTest, BgraSwapsBlueAndRed)
{
    MutableImage image(Geometry(ImageFormat::Bgra, 1, 1));
    const uint8_t bgra[4] = {0x10, 0x20, 0x30, 0xFF};
    image.Copy(bgra, 4);
    const QImage converted = ImageConverter::ConvertImage(image, nullptr, QSize());
    const uchar* pixel = converted.constScanLine(0);
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), (std::vector<uint8_t>{0x30, 0x20, 0x10, 0xFF}));
}

// A side of 0 is worked out from the other one; a default QSize, whose sides are -1, asks for no
// scaling.
struct ScaleCase
{
    const char* name;
    QSize target;
    QSize expected;
};

class ImageConverterScaleTest : public testing::TestWithParam<ScaleCase>
{
};

TEST_P(ImageConverterScaleTest, ScalesByTheGivenSides)
{
    QSize size;
    const QImage converted = ImageConverter::ConvertImage(Gray4Icon(), &size, GetParam().target);
    // The size handed back is that of the source, not of the scaled result, so it is the same for
    // every target.
    EXPECT_EQ(size, QSize(48, 16));
    EXPECT_EQ(converted.size(), GetParam().expected);
}

// The source is 48 x 16. A width of 96 doubles it to 96 x 32, and a height of 8 halves it to 24 x
// 8. A 96 x 96 target is a box to fit into: the width limits the factor to 2, so the height stays
// at 32.
INSTANTIATE_TEST_SUITE_P(Targets, ImageConverterScaleTest,
                         testing::Values(ScaleCase{"WidthOnly", QSize(96, 0), QSize(96, 32)},
                                         ScaleCase{"HeightOnly", QSize(0, 8), QSize(24, 8)},
                                         ScaleCase{"KeepAspect", QSize(96, 96), QSize(96, 32)},
                                         ScaleCase{"SameSize", QSize(48, 16), QSize(48, 16)},
                                         ScaleCase{"None", QSize(), QSize(48, 16)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageConverterTest, Preconditions)
{
    // A default image holds no pixels, so it is refused rather than turned into an empty QImage.
    EXPECT_THROW(ImageConverter::ConvertImage(MutableImage(), nullptr, QSize()), Exception::PreCondition);
}

// Catches an encoder chosen by anything but the suffix, or a lost extension.
TEST_F(QtCodecTest, PngRoundTripKeepsTheAmberPixels)
{
    const MutableImage icon = Gray4Icon();
    auto output = Output::Create(FileFormat::Png, "", "");
    output->Save(PathOf("icon").c_str(), icon);
    ASSERT_TRUE(std::filesystem::exists(PathOf("icon.png")));
    EXPECT_EQ(Head(PathOf("icon.png"), 4), "\x89PNG");
    const MutableImage loaded = Input::Create(PathOf("icon.png").c_str())->Load(PathOf("icon.png"));
    ASSERT_FALSE(loaded.IsEmpty());
    EXPECT_EQ(loaded.Info().width, 48);
    EXPECT_EQ(loaded.Info().height, 16);
    // Both sides go to ARGB32 because QImage's comparison also looks at the format. PNG is
    // lossless, so the pixels must match exactly.
    const QImage expected = ImageConverter::ConvertImage(icon, nullptr, QSize()).convertToFormat(QImage::Format_ARGB32);
    // Qt reads the file directly here, so an error shared by the library's writer and reader
    // cannot hide.
    const QImage decoded(QString::fromStdString(PathOf("icon.png")));
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32), expected);
}

TEST_F(QtCodecTest, JpegIsWrittenForJpgPaths)
{
    // The writer is made for Png, yet the path's suffix decides the encoder, as the JPEG start
    // bytes below show.
    auto output = Output::Create(FileFormat::Png, "", "");
    output->Save(PathOf("shot.jpg").c_str(), Gray4Icon());
    EXPECT_EQ(Head(PathOf("shot.jpg"), 3), "\xFF\xD8\xFF");
    const MutableImage loaded = Input::Create(PathOf("shot.jpg").c_str())->Load(PathOf("shot.jpg"));
    // JPEG is lossy, so only the dimensions are compared.
    EXPECT_EQ(loaded.Info().width, 48);
    EXPECT_EQ(loaded.Info().height, 16);
}

TEST_F(QtCodecTest, AlphaPngLoadsAsBgrxAndRefusesAnotherFormat)
{
    QImage picture(3, 2, QImage::Format_ARGB32);
    // Half-transparent on purpose: even with real alpha in the file, the image is loaded as Bgrx.
    picture.fill(qRgba(10, 20, 30, 128));
    ASSERT_TRUE(picture.save(QString::fromStdString(PathOf("alpha.png"))));
    const MutableImage loaded = Input::Create(PathOf("alpha.png").c_str())->Load(PathOf("alpha.png"));
    EXPECT_EQ(loaded.Info().format, ImageFormat::Bgrx);
    EXPECT_EQ(loaded.Info().stride, 12u);
    // A reader created for a certain pixel format refuses another one and does not convert. With 4
    // bytes a pixel, the 3 pixels above gave the stride of 12.
    auto rgba = Input::Create(FileFormat::Png, ImageFormat::Rgba, "", "");
    EXPECT_EQ(WhatOf<ResourcesLibraryException>([&] { rgba->Load(PathOf("alpha.png")); }, ""), "Invalid format Bgrx");
}

TEST_F(QtCodecTest, UnreadableFileIsEmpty)
{
    // A failed load is reported by an empty image, whereas a failed save raises.
    EXPECT_TRUE(Input::Create(FileFormat::Png, ImageFormat::Unknown, "", "")->Load(PathOf("none.png")).IsEmpty());
}

// Catches a failed save that leaves a stale file taken for a fresh one.
TEST_F(QtCodecTest, FailedSaveRaises)
{
    // The folder "missing" is never created, so the file cannot be opened for writing.
    const std::string path = (folder.Path() / "missing" / "x.png").string();
    EXPECT_EQ(WhatOf<ResourcesLibraryException>([&] { Output::Create(FileFormat::Png, "", "")->Save(path.c_str(), Gray4Icon()); }, ""),
              "Cannot save file '" + path + "'");
}

TEST_F(QtCodecTest, CompressEncodesInTheWritersFormat)
{
    const MutableImage icon = Gray4Icon();
    // There is no path to take a suffix from, so the format given to Create picks the encoder,
    // unlike in Save.
    const std::vector<uint8_t> png = Output::Create(FileFormat::Png, "", "")->Compress(icon.Info(), icon.Data().data());
    // Stops the test before the iterators below could run past a short result.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin(), png.begin() + 4), "\x89PNG");
    const std::vector<uint8_t> jpeg = Output::Create(FileFormat::Jpeg, "", "")->Compress(icon.Info(), icon.Data().data());
    ASSERT_GT(jpeg.size(), 3u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
}

} // namespace
