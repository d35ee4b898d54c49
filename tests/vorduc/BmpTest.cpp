// BMP reading at every supported depth, the reader's refusals, and the 16-gray writer.
#include "vorduc/Bmp.h"

#include "BmpFile.h"

#include "Oru/Wy/Core/Exception.h"
#include "support/ExceptionText.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using Oru::DevireController::Vorduc::Bmp;
using Oru::DevireController::Vorduc::Image;
using Oru::Testing::Vorduc::BmpFile;
using Oru::Wy::Core::Exception::InvalidArgument;

namespace {

// Checks the BMP reader and writer on files held in memory, and through a temporary folder where
// paths matter. The writer tests compare header fields, palette and row order with numbers worked
// out by hand, then read saved files back. The reader tests alter one valid BmpFile at a time and
// compare the exact refusal, or draw the same picture at each depth and expect identical 4-bit
// data. Small helpers turn an exception into its text, so that a refusal and a success are both
// compared as strings.
std::shared_ptr<Image> LoadBytes(const std::string& bytes)
{
    std::istringstream stream(bytes);
    return Bmp::Load(stream);
}

// Gives the message of the InvalidArgument, or "no exception" when the bytes load, so a file
// accepted by mistake shows up as a plain text mismatch.
std::string LoadError(const std::string& bytes)
{
    return Oru::Testing::WhatOf<InvalidArgument>([&] { LoadBytes(bytes); }, "no exception");
}

// The same for the overload that fills a byte vector, which takes icons of 48 x 16 only.
std::string IconError(const std::string& bytes)
{
    return Oru::Testing::WhatOf<InvalidArgument>(
        [&] {
            std::istringstream stream(bytes);
            std::vector<uint8_t> pixels;
            Bmp::Load(stream, pixels);
        },
        "no exception");
}

// The i / 24 term counts the rows of a 48-pixel icon, 24 bytes each. Every row starts 121 higher
// than the one before, modulo 256 (24 * 37 + 1 = 889, which leaves 121), so swapped rows cannot
// compare equal.
std::vector<uint8_t> Pattern(std::size_t size)
{
    std::vector<uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<uint8_t>(i * 37 + i / 24);
    return data;
}

// Reads four bytes, low byte first. The cast to uint8_t comes first because char may be signed,
// and a byte of 0x80 or more would then spread ones over the higher bytes.
uint32_t Word(const std::string& bytes, std::size_t at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

uint16_t Half(const std::string& bytes, std::size_t at)
{
    return static_cast<uint16_t>(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

// Writes with 4 bits a pixel into memory; an exception from Write passes through to the caller.
std::string Written(const std::vector<uint8_t>& data, int32_t width, int32_t height)
{
    std::ostringstream stream;
    Bmp::Write(stream, data, width, height, 4);
    return stream.str();
}

} // namespace

// Catches wrong header fields, a palette that is not the 16 grays, and rows not stored last first.
TEST(BmpWriteTest, IconFileLayout)
{
    const auto data = Pattern(384);
    const std::string bytes = Written(data, 48, 16);
    // 14 bytes of file header, 40 of info header, 16 palette entries of 4 bytes and 24 * 16 = 384
    // bytes of pixels make 502.
    ASSERT_EQ(502u, bytes.size());
    EXPECT_EQ("BM", bytes.substr(0, 2));
    EXPECT_EQ(502u, Word(bytes, 2));
    EXPECT_EQ(0u, Word(bytes, 6));
    // The pixels start behind both headers and the palette: 14 + 40 + 64 = 118.
    EXPECT_EQ(118u, Word(bytes, 10));
    EXPECT_EQ(40u, Word(bytes, 14));
    EXPECT_EQ(48u, Word(bytes, 18));
    EXPECT_EQ(16u, Word(bytes, 22));
    EXPECT_EQ(1, Half(bytes, 26));
    EXPECT_EQ(4, Half(bytes, 28));
    EXPECT_EQ(0u, Word(bytes, 30));
    EXPECT_EQ(384u, Word(bytes, 34));
    EXPECT_EQ(23621u, Word(bytes, 38));
    EXPECT_EQ(23621u, Word(bytes, 42));
    // Zero stands for the full palette of the depth, which is 16 entries at 4 bits.
    EXPECT_EQ(0u, Word(bytes, 46));
    EXPECT_EQ(0u, Word(bytes, 50));
    // The factor repeats the index in all six hex digits: entry 5 is 0x555555, equal blue, green
    // and red with a reserved byte of 0.
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(i * 0x111111u, Word(bytes, 54 + 4 * i)) << i;
    // The first stored row has to be the last one of the data: row 0 compares with bytes 360 to
    // 383.
    for (int row = 0; row < 16; ++row)
        EXPECT_EQ(std::string(data.begin() + (15 - row) * 24, data.begin() + (16 - row) * 24),
                  bytes.substr(118 + std::size_t(row) * 24, 24))
            << row;
}

// Catches a writer and reader that disagree on the row order or the pixel bytes.
TEST(BmpWriteTest, SaveAndLoadBack)
{
    Oru::Testing::TemporaryFolder folder("vorduc-bmp");
    const struct
    {
        int32_t width;
        int32_t height;
        std::size_t fileSize;
    } cases[] = {{48, 16, 502}, {256, 64, 8310}};
    // The larger case has rows of 256 / 2 = 128 bytes, so 128 * 64 = 8192 bytes of pixels plus 118
    // in front of them give 8310.
    for (const auto& c : cases) {
        const auto data = Pattern(std::size_t(c.width / 2 * c.height));
        const std::string path = (folder.Path() / ("p" + std::to_string(c.width) + ".bmp")).string();
        ASSERT_TRUE(Bmp::Save(path.c_str(), data, c.width, c.height, 4));
        std::ifstream file(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        EXPECT_EQ(c.fileSize, bytes.size());
        const auto image = Bmp::Load(path.c_str());
        EXPECT_EQ(c.width, image->width);
        EXPECT_EQ(c.height, image->height);
        EXPECT_EQ(4, image->bitsPerPixel);
        EXPECT_EQ(data, image->data);
    }
    // The icon overload has to return the same bytes, in the same order, as were handed to Save.
    std::vector<uint8_t> icon;
    Bmp::Load((folder.Path() / "p48.bmp").c_str(), icon);
    EXPECT_EQ(Pattern(384), icon);
}

// Catches sizes that the 16-bit fields cannot carry, a wrong palette count, and failed files reported as written.
TEST(BmpWriteTest, Refusals)
{
    const auto Error = [](const std::vector<uint8_t>& data, int32_t width, int32_t height) {
        return Oru::Testing::WhatOf<InvalidArgument>([&] { Written(data, width, height); }, "no exception");
    };
    // 48 x 16 needs exactly 384 bytes, so one less and one more are both refused. 1024 x 128
    // matches its data but needs 512 * 128 = 65536 bytes, one above the 16-bit maximum; 4 x 32767
    // needs 65534 and passes.
    EXPECT_EQ("invalid image size", Error(Pattern(383), 48, 16));
    EXPECT_EQ("invalid image size", Error(Pattern(385), 48, 16));
    EXPECT_EQ("invalid image size", Error(Pattern(65536), 1024, 128));
    EXPECT_EQ("no exception", Error(Pattern(65534), 4, 32767));
    uint32_t palette[16];
    EXPECT_EQ("palette count 2",
              Oru::Testing::WhatOf<InvalidArgument>([&] { Bmp::SetGray(palette, 2); }, "no exception"));
    // Save reports a null path or a file it cannot create by returning false, not by throwing.
    EXPECT_FALSE(Bmp::Save(nullptr, Pattern(384), 48, 16, 4));
    EXPECT_FALSE(Bmp::Save("/nonexistent/folder/x.bmp", Pattern(384), 48, 16, 4));
}

// Catches every refusal of the reader with its exact message and number.
TEST(BmpLoadTest, RefusedFiles)
{
    // The unchanged BmpFile is a 48 x 16 picture of 4 bits, so 24 * 16 = 384 bytes complete it.
    const auto Valid = [] {
        BmpFile file;
        file.pixels.assign(384, 0);
        return file;
    };
    // Starts from a new valid file each time, so that the one change made is the reason for the
    // refusal.
    const auto With = [&](auto change) {
        BmpFile file = Valid();
        change(file);
        return file.Bytes();
    };
    // The padding brings this to 28 bytes, enough to pass the check of the 14-byte file header, so
    // the magic is what gets refused: bytes 0x89 and 0x50, low byte first, are 20617.
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string(20, '\0');
    // The header size reported is the data offset minus 14, so 50 gives 36 and 10 gives -4. An
    // offset beyond the end is limited by what the file holds after its first 14 bytes, 40 + 384 =
    // 424.
    const struct
    {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"10 bytes", Valid().Bytes().substr(0, 10), "bmp file header too small 10"},
        {"empty", "", "bmp file header too small 0"},
        {"png", png, "wrong bmp magic 20617"},
        {"offset 50", With([](BmpFile& f) { f.dataOffset = 50; }), "bmp header too small 36"},
        {"offset 10", With([](BmpFile& f) { f.dataOffset = 10; }), "bmp header too small -4"},
        {"header cut", Valid().Bytes().substr(0, 14 + 30), "bmp header too small 30"},
        {"offset past the end", With([](BmpFile& f) { f.dataOffset = 14 + 40 + 384 + 100; }),
         "bmp header too small 424"},
        {"offset near 4 GiB", With([](BmpFile& f) { f.dataOffset = 0xFFFFFFF0u; }), "bmp header too small 424"},
        {"palette missing", With([](BmpFile& f) { f.colorsUsed = 2; }), "bmp invalid color count 2"},
        {"palette count overflowing 32 bits", With([](BmpFile& f) { f.colorsUsed = 0x40000000u; }),
         "bmp invalid color count 1073741824"},
        {"info size too big", With([](BmpFile& f) { f.infoSize = 44; }), "bmp invalid color count 0"},
        {"compression", With([](BmpFile& f) { f.compression = 3; }), "bmp invalid compression 3"},
        {"negative width", With([](BmpFile& f) { f.width = -1; }), "bmp invalid width -1"},
        {"wide", With([](BmpFile& f) { f.width = 65536; }), "bmp invalid width 65536"},
        {"tall", With([](BmpFile& f) { f.height = 65536; }), "bmp invalid height 65536"},
        {"tall top-down", With([](BmpFile& f) { f.height = -65536; }), "bmp invalid height -65536"},
        {"INT_MIN height", With([](BmpFile& f) { f.height = INT_MIN; }), "bmp invalid height -2147483648"},
        {"image size", With([](BmpFile& f) { f.imageSize = 100; }), "bmp invalid image size 100 expected 384"},
        {"short data", Valid().Bytes().substr(0, 54 + 100), "cannot read image data 100/384"},
        {"short 24-bit data", With([](BmpFile& f) {
             f.bitCount = 24;
             // Rows take 48 * 3 = 144 bytes, 2304 in all; two full rows and 100 bytes more make
             // the 388 reported.
             f.pixels.assign(144 * 2 + 100, 0);
         }),
         "cannot read image data 388/2304"},
        {"short 1-bit data", With([](BmpFile& f) {
             f.bitCount = 1;
             // 48 bits fill 6 bytes, padded to 8 a row, so 16 rows need 128.
             f.pixels.assign(7, 0);
         }),
         "cannot read image data 7/128"},
        {"huge picture without data", With([](BmpFile& f) {
             // The largest size accepted on both sides: 32768 bytes a row times 65535 rows is
             // 2147450880, just below 2^31, so the total still fits a signed 32-bit integer.
             f.width = 65535;
             f.height = 65535;
             f.pixels.clear();
         }),
         "cannot read image data 0/2147450880"},
        {"2 bits", With([](BmpFile& f) { f.bitCount = 2; }), "invalid bpp 2 supported 1, 4, 8, 24, 32"},
        {"no planes", With([](BmpFile& f) { f.planes = 0; }), "invalid bpp 0 supported 1, 4, 8, 24, 32"},
        {"2 bits short data", With([](BmpFile& f) {
             // Has both faults, a wrong depth and no data; the message expected shows that the
             // depth is checked first.
             f.bitCount = 2;
             f.pixels.clear();
         }),
         "invalid bpp 2 supported 1, 4, 8, 24, 32"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.message, LoadError(c.bytes)) << c.name;
}

// Catches an icon form that accepts other sizes.
TEST(BmpLoadTest, IconFormSizes)
{
    // The pixel data of the wrong sizes is complete, 16 * 16 = 256 and 24 * 32 = 768 bytes, so the
    // size alone causes the refusal.
    BmpFile narrow;
    narrow.width = 32;
    narrow.pixels.assign(256, 0);
    EXPECT_EQ("bmp invalid width 32", IconError(narrow.Bytes()));
    BmpFile tall;
    tall.height = 32;
    tall.pixels.assign(768, 0);
    EXPECT_EQ("bmp invalid height 32", IconError(tall.Bytes()));
    BmpFile topDown;
    // A negative height marks rows stored top first; the icon check has to go by its absolute
    // value.
    topDown.height = -16;
    topDown.pixels = Pattern(384);
    EXPECT_EQ("no exception", IconError(topDown.Bytes()));
    EXPECT_EQ("bmp file header too small 3", IconError("BMx"));
}

// Catches a missing file reported as anything but its path.
TEST(BmpLoadTest, PathThatCannotBeOpened)
{
    EXPECT_EQ("cannot read /nonexistent/a.bmp", Oru::Testing::WhatOf<InvalidArgument>(
                                                    [] { Bmp::Load("/nonexistent/a.bmp"); }, "no exception"));
    std::vector<uint8_t> pixels;
    EXPECT_EQ("cannot read /nonexistent/b.bmp",
              Oru::Testing::WhatOf<InvalidArgument>([&] { Bmp::Load("/nonexistent/b.bmp", pixels); },
                                                    "no exception"));
}

namespace {

// Lit pixels of the test picture.
bool Lit(int x, int y)
{
    // Repeats every five pixels in both directions, which fits neither the two pixels of a nibble
    // pair nor the eight of a bit row, so swapped nibbles or bits show. In row 0, x = 0 and x = 3
    // are lit.
    return (x * 7 + y * 3) % 5 < 2;
}

// Builds the result without the reader: the even pixel goes into the high nibble, so row 0 begins
// 0xF0, 0x0F. The stride comes from Image, because rows are padded to four bytes.
std::vector<uint8_t> Expected(int width, int rows)
{
    Image image(static_cast<uint16_t>(width), static_cast<uint16_t>(rows), 4);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            if (Lit(x, y))
                image.data[std::size_t(y * image.stride + x / 2)] |= x % 2 == 0 ? 0xF0 : 0x0F;
    return image.data;
}

// The test picture at the given depth; the image row of file row r depends on the direction.
BmpFile Picture(uint16_t bits, int width, int rows, bool topDown)
{
    BmpFile file;
    file.bitCount = bits;
    file.width = width;
    file.height = topDown ? -rows : rows;
    // Bottom-up files store the last row first: with 16 rows, file row 0 holds image row 15.
    const auto ImageRow = [=](int fileRow) { return topDown ? fileRow : rows - 1 - fileRow; };
    if (bits >= 8) {
        file.FillRows(bits / 8, [&](int x, int y, int b) -> uint8_t {
            // The bytes after the first are set in unlit pixels too, so a reader that looked at
            // them would light the whole picture.
            if (b > 0)
                return 0x77; // only the first byte counts
            // Lit values start at 1 and change with x, so a reader that sets its threshold at
            // mid-gray would lose pixels.
            return Lit(x, ImageRow(y)) ? static_cast<uint8_t>(1 + x % 200) : 0;
        });
        return file;
    }
    // With 0 bytes a pixel this only sizes and clears the rows; the function passed is not called.
    // The bits are set in the loop below.
    file.FillRows(0, [](int, int, int) -> uint8_t { return 0; });
    const int rowBytes = (width * bits + 31) / 32 * 4;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            if (!Lit(x, ImageRow(y)))
                continue;
            // At 4 bits, x = 3 falls into byte 1, low nibble. At 1 bit, x = 10 falls into byte 1
            // with the mask 0x80 >> 2 = 0x20.
            uint8_t& byte = file.pixels[std::size_t(y * rowBytes + x * bits / 8)];
            if (bits == 4)
                byte |= x % 2 == 0 ? 0xF0 : 0x0F;
            else
                byte |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    if (bits == 1) {
        // Black, white: a set bit is lit.
        file.colorsUsed = 2;
        file.palette = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    }
    return file;
}

} // namespace

// Catches a depth converted with the wrong bytes, the row order of either direction, and odd widths.
TEST(BmpLoadTest, EveryDepthInBothDirections)
{
    for (const uint16_t bits : {1, 4, 8, 16, 24, 32}) {
        // 5 and 1 leave half a byte over at 4 bits, and 50 pixels end inside a byte at 1 bit, so
        // row padding and partial bytes are covered as well.
        for (const auto& [width, rows] : {std::pair{48, 16}, {5, 3}, {50, 2}, {1, 1}}) {
            for (const bool topDown : {false, true}) {
                const auto image = LoadBytes(Picture(bits, width, rows, topDown).Bytes());
                EXPECT_EQ(width, image->width);
                EXPECT_EQ(rows, image->height);
                EXPECT_EQ(4, image->bitsPerPixel);
                EXPECT_EQ(Expected(width, rows), image->data)
                    << bits << " bits, " << width << " x " << rows << (topDown ? " top-down" : " bottom-up");
            }
        }
    }
}

// Catches a luminance computation instead of the first-byte threshold.
TEST(BmpLoadTest, TwentyFourBitThreshold)
{
    BmpFile file;
    file.bitCount = 24;
    file.width = 3;
    file.height = 1;
    // Blue 0 red 255; blue 1; all 0.
    file.pixels = {0, 0, 255, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto image = LoadBytes(file.Bytes());
    EXPECT_EQ((std::vector<uint8_t>{0x0F, 0x00, 0x00, 0x00}), image->data);
}

// Catches the 1-bit table chosen from the wrong palette entry or without regard to the colour count.
TEST(BmpLoadTest, OneBitPalettes)
{
    const struct
    {
        const char* name;
        uint32_t colorsUsed;
        std::vector<uint8_t> palette;
        // The picture is one set bit followed by a clear one, so 0xF0 means that a set bit is lit
        // and 0x0F that a clear bit is.
        uint8_t expected;
    } cases[] = {
        {"no colour count: a clear bit is lit", 0, {}, 0x0F},
        {"black, white: a set bit is lit", 2, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}, 0xF0},
        {"white, black: a clear bit is lit", 2, {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0}, 0x0F},
        {"white with a reserved byte", 2, {0xFF, 0xFF, 0xFF, 0x12, 0, 0, 0, 0}, 0x0F},
        {"gray first: a set bit is lit", 1, {0xFE, 0xFF, 0xFF, 0}, 0xF0},
    };
    for (const auto& c : cases) {
        BmpFile file;
        file.bitCount = 1;
        file.width = 2;
        file.height = 1;
        file.colorsUsed = c.colorsUsed;
        file.palette = c.palette;
        file.pixels = {0x80, 0, 0, 0};
        const auto image = LoadBytes(file.Bytes());
        // Stops before data[0] is read from what may be an empty vector.
        ASSERT_EQ(4u, image->data.size()) << c.name;
        EXPECT_EQ(c.expected, image->data[0]) << c.name;
    }
}

// Catches a 4-bit file mapped through its palette instead of taking the nibbles, and an ignored gap.
TEST(BmpLoadTest, FourBitNibblesAndGapBeforeTheData)
{
    BmpFile file;
    file.width = 4;
    file.height = -1;
    file.colorsUsed = 1;
    // The single entry is white, yet the nibbles 1, 2, 14 and 15 must come through unchanged,
    // though most lie beyond this palette.
    file.palette = {0xFF, 0xFF, 0xFF, 0};
    // Moves the pixels to 14 + 40 + 4 + 3 = 61, an offset the reader has to take from the header.
    file.gap = {1, 2, 3};
    file.pixels = {0x12, 0xEF, 0, 0};
    const auto image = LoadBytes(file.Bytes());
    EXPECT_EQ((std::vector<uint8_t>{0x12, 0xEF, 0, 0}), image->data);
}

// Catches a zero-sized picture refused or given pixel data.
TEST(BmpLoadTest, EmptyPicture)
{
    BmpFile file;
    // No width means no bytes a row, so the file is complete without pixel data, and the height of
    // 7 is still reported.
    file.width = 0;
    file.height = 7;
    const auto image = LoadBytes(file.Bytes());
    EXPECT_EQ(0, image->width);
    EXPECT_EQ(7, image->height);
    EXPECT_TRUE(image->data.empty());
}
