// Raw round trips and short files, ASCII text read and written, and the numbered raw names.
#include "Oru/ResourcesLibrary/Image/AsciiCodec.h"
#include "Oru/ResourcesLibrary/Image/RawCodec.h"

#include "support/ImageGeometry.h"
#include "support/ExceptionText.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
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
    return Oru::Testing::Geometry(format, width, height, true);
}

// Binary mode keeps line ends as they are in the file, so the length of the result is the file's
// size. A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class CodecFileTest : public testing::Test
{
protected:
    // Only builds the path and creates nothing, so the tests also use it to name files that must
    // be missing.
    std::string PathOf(const char* name) const { return (folder.Path() / name).string(); }
    std::string Write(const char* name, const std::string& bytes) const
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a caller opens the returned path.
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
        return PathOf(name);
    }

    TemporaryFolder folder{"oru-codec"};
};

// Catches a writer that drops padding or a reader that changes bytes.
TEST_F(CodecFileTest, RawRoundTripIsExact)
{
    const ImageInfo info = Geometry(ImageFormat::Bgra, 800, 480);
    std::vector<uint8_t> data(info.GetSize());
    // i * 31 alone repeats every 256 bytes, and two rows of 3200 bytes are a multiple of that, so
    // rows 0 and 2 would be equal. Adding the row number makes row 0 start with 0, row 1 with 129
    // and row 2 with 2.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 31 + i / 3200);
    auto output = Output::Create(FileFormat::Raw, "", "");
    output->Save(PathOf("shot.raw").c_str(), info, data.data());
    // 800 pixels * 4 bytes * 480 rows is 1536000, which leaves no room for a header.
    EXPECT_EQ(std::filesystem::file_size(PathOf("shot.raw")), 1536000u);
    EXPECT_EQ(output->Compress(info, data.data()), data);
    // The file holds nothing but pixels and the caller passes Unknown, so the reader itself has to
    // supply the format and the stride.
    const MutableImage image = Input::Create(FileFormat::Raw, ImageFormat::Unknown, "", "")->Load(PathOf("shot.raw"));
    EXPECT_EQ(image.Info().format, ImageFormat::Bgra);
    EXPECT_EQ(image.Info().stride, 3200u);
    EXPECT_EQ(image.Data(), data);
}

// Catches a read past the end of a short file.
TEST_F(CodecFileTest, ShortRawFileIsAReadError)
{
    // This file opens but runs out of bytes, while none.raw below cannot be opened at all.
    const std::string path = Write("short.raw", std::string(1000, 'x'));
    EXPECT_THROW(RawInput(FileFormat::Raw, "").Load(path), ResourcesLibraryException);
    EXPECT_EQ(WhatOf<ResourcesLibraryException>([&] { RawInput(FileFormat::Raw, "").Load(PathOf("none.raw")); }, ""),
              "cannot open file '" + PathOf("none.raw") + "'");
}

TEST_F(CodecFileTest, RawNumberedNamesTakeTheFourArguments)
{
    const ImageInfo info = Geometry(ImageFormat::Bgra, 2, 1);
    const std::vector<uint8_t> data(8, 1);
    // The arguments go in as number, width, height and extension: 1, 2, 1 and rgba give
    // shot0001_2x1.rgba.
    RawOutput(PathOf("shot%04u_%dx%d.%s")).Write(1, info, data.data());
    EXPECT_TRUE(std::filesystem::exists(PathOf("shot0001_2x1.rgba")));
    // A name without conversions is used unchanged, so the number 5 appears nowhere.
    RawOutput(PathOf("frame.raw")).Write(5, info, data.data());
    EXPECT_TRUE(std::filesystem::exists(PathOf("frame.raw")));
    // A pattern that starts with %s does not fit the number that comes first. A lone %u would fit
    // it, yet is refused as well.
    EXPECT_THROW(RawOutput(PathOf("shot%s")).Write(1, info, data.data()), Exception::PreCondition);
    EXPECT_THROW(RawOutput(PathOf("shot%u")).Write(1, info, data.data()), Exception::PreCondition);
}

// Catches a wrong line length, a converted last odd pixel or lost control characters.
TEST(AsciiInputTest, TwoLinesOfThree)
{
    AsciiInput input("", 'X', ' ');
    // The first line sets the width of 3. Two pixels share a byte, the left one in the high
    // nibble: "X " gives 0xF0 and " X" gives 0x0F. The third pixel has no partner and is left at
    // zero, although it is an X in the first row. Two bytes are padded to a stride of 4.
    const std::string text = "X X\n X \n";
    const MutableImage image = input.FromData(text.data(), text.size());
    EXPECT_EQ(image.Info().width, 3);
    EXPECT_EQ(image.Info().height, 2);
    EXPECT_EQ(image.Info().stride, 4u);
    EXPECT_EQ(image.Data(), (std::vector<uint8_t>{0xF0, 0, 0, 0, 0x0F, 0, 0, 0}));
    // With size 0 the text is read up to its terminating zero, so the pointer must be to a
    // terminated string.
    const MutableImage terminated = input.FromData(text.c_str(), 0);
    EXPECT_EQ(terminated.Data(), image.Data());
}

TEST(AsciiInputTest, CarriageReturnIsALitPixel)
{
    AsciiInput input("", 'X', ' ');
    // Only '\n' ends a line, so '\r' counts as a third column after 'X' and ' '.
    const std::string text = "X \r\n  \r\n";
    const ImageInfo info = input.ReadHeaderFromData(text.data(), text.size());
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
}

TEST(AsciiInputTest, TextWithoutLineEndIsEmpty)
{
    AsciiInput input("", 'X', ' ');
    // Rows are counted by their '\n', so four characters without one make no row.
    EXPECT_TRUE(input.FromData("XXXX", 4).IsEmpty());
    EXPECT_EQ(input.ReadHeaderFromData(nullptr, 0).width, 0);
}

// Catches reading beyond the text when the last line is short.
TEST(AsciiInputTest, RowsBeyondTheTextAreZero)
{
    AsciiInput input("", 'X', ' ');
    // One '\n' gives one row, and the trailing "XX" adds none. The four pixels fill two bytes, and
    // the two zeros are padding.
    const std::string text = "XXXX\nXX";
    const MutableImage image = input.FromData(text.data(), text.size());
    EXPECT_EQ(image.Info().height, 1);
    EXPECT_EQ(image.Data(), (std::vector<uint8_t>{0xFF, 0xFF, 0, 0}));
}

TEST_F(CodecFileTest, AsciiLoadErrors)
{
    // An empty file opens, so it gets a message of its own, apart from the missing file's.
    const std::string empty = Write("empty.txt", "");
    EXPECT_EQ(WhatOf<ResourcesLibraryException>([&] { AsciiInput("", 'X', ' ').Load(empty); }, ""),
              "Ascii::Load cannot read " + empty);
    EXPECT_EQ(WhatOf<ResourcesLibraryException>([&] { AsciiInput("", 'X', ' ').Load(PathOf("none.txt")); }, ""),
              "cannot open file '" + PathOf("none.txt") + "'");
}

std::string AsciiOf(const ImageInfo& info, const std::vector<uint8_t>& data)
{
    std::ostringstream stream;
    AsciiOutput("", 'X', ' ').Write(stream, info, data.data());
    return stream.str();
}

TEST(AsciiOutputTest, RowsPerBitCount)
{
    // Mono takes bits from the highest down and stops at the width: 0xA5 is 10100101, then two
    // bits of 0xC0 complete the ten pixels.
    EXPECT_EQ(AsciiOf(Geometry(ImageFormat::Mono, 10, 1), {0xA5, 0xC0, 0, 0}), "X X  X XXX\n");
    // Gray4 and Gray8 rows run over the whole 4-byte stride, not just the width: three Gray4
    // pixels give eight characters, and the low nibble of 0x0F shows as the fourth. Any value but
    // zero is lit.
    EXPECT_EQ(AsciiOf(Geometry(ImageFormat::Gray4, 3, 1), {0x10, 0x0F, 0, 0}), "X  X    \n");
    EXPECT_EQ(AsciiOf(Geometry(ImageFormat::Gray8, 2, 1), {0, 7, 0, 1}), " X X\n");
    EXPECT_EQ(WhatOf<ResourcesLibraryException>([] { AsciiOf(Geometry(ImageFormat::Bgra, 1, 1), {0, 0, 0, 0}); }, ""),
              "Ascii::Write 32 bpp not supported.");
}

TEST_F(CodecFileTest, AsciiIconRoundTrip)
{
    // 48 Gray4 pixels take 24 bytes, already a multiple of 4, so no padding characters widen the
    // lines.
    const ImageInfo info = Geometry(ImageFormat::Gray4, 48, 16);
    std::vector<uint8_t> data(info.GetSize());
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>((i % 3 == 0 ? 0x70 : 0) | (i % 5 == 0 ? 0x01 : 0));
    Output::Create(FileFormat::Ascii, "", "")->Save(PathOf("icon.txt").c_str(), info, data.data());
    const std::string text = ReadAll(PathOf("icon.txt"));
    // Each of the 16 lines has 48 characters and a '\n'.
    EXPECT_EQ(text.size(), 16u * 49u);
    const MutableImage image = Input::Create(PathOf("icon.txt").c_str())->Load(PathOf("icon.txt"));
    ASSERT_EQ(image.Data().size(), data.size());
    // Text only tells lit from unlit, so a nonzero nibble comes back as 0xF: 0x71 at index 0
    // returns as 0xFF, 0x70 at index 3 as 0xF0.
    for (size_t i = 0; i < data.size(); ++i)
        EXPECT_EQ(image.Data()[i], ((data[i] & 0xF0) ? 0xF0 : 0) | ((data[i] & 0x0F) ? 0x0F : 0)) << i;
}

} // namespace
