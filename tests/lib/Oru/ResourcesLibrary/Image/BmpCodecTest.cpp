// BMP files written byte for byte, read back in both row orders and polarities, and every reader error.
#include "Oru/ResourcesLibrary/Image/BmpCodec.h"

#include "support/AllocationLimit.h"
#include "support/ImageGeometry.h"
#include "support/ExceptionText.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace Oru::ResourcesLibrary::Image;
using Oru::ResourcesLibrary::ResourcesLibraryException;
using Oru::Testing::TemporaryFolder;
using Oru::Testing::WhatOf;

using Oru::Testing::Geometry;

namespace {

// Appends the low `width` bytes of `value`, lowest byte first, which is the byte order of the
// numbers in a BMP header. For example, 0x4D42 with width 2 becomes 0x42 0x4D, the letters "BM".
void Put(std::vector<uint8_t>& bytes, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The 54 header bytes of a bitmap, field by field.
std::vector<uint8_t> Header(uint32_t fileSize, uint32_t offset, int32_t width, int32_t height, uint16_t bits,
                            uint32_t compression, uint32_t imageSize, uint32_t colors)
{
    std::vector<uint8_t> bytes;
    Put(bytes, 0x4D42, 2);
    Put(bytes, fileSize, 4);
    Put(bytes, 0, 4);
    Put(bytes, offset, 4);
    // The size of the info header itself. With the 14 bytes before it, this makes the 54 that the
    // offsets in the tests build on.
    Put(bytes, 40, 4);
    Put(bytes, static_cast<uint32_t>(width), 4);
    // A negative height marks rows stored from the top down and goes out in two's complement: -64
    // becomes C0 FF FF FF.
    Put(bytes, static_cast<uint32_t>(height), 4);
    Put(bytes, 1, 2);
    Put(bytes, bits, 2);
    Put(bytes, compression, 4);
    Put(bytes, imageSize, 4);
    Put(bytes, 23621, 4);
    Put(bytes, 23621, 4);
    Put(bytes, colors, 4);
    Put(bytes, 0, 4);
    return bytes;
}

// Runs the writer into memory. The writer gets a bare pointer without a length, so `data` has to
// hold the full size that `info` describes, row padding included.
std::string Written(const ImageInfo& info, const std::vector<uint8_t>& data)
{
    BmpOutput output("%04u.bmp", true);
    std::ostringstream stream;
    output.Write(stream, info, data.data());
    return stream.str();
}

class BmpFileTest : public testing::Test
{
protected:
    // The temporary stream is closed at the end of its statement, so the file is complete on disk
    // before the path is used. Each call replaces in.bmp, so one test can load several bitmaps in
    // turn.
    std::string WriteFile(const std::vector<uint8_t>& bytes)
    {
        const std::string path = (folder.Path() / "in.bmp").string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    MutableImage Load(const std::vector<uint8_t>& bytes) { return BmpInput("%04u.bmp").Load(WriteFile(bytes)); }
    // The fallback text equals none of the expected messages, so a bitmap that loads where a
    // refusal is due fails the comparison.
    std::string LoadError(const std::vector<uint8_t>& bytes)
    {
        return WhatOf<ResourcesLibraryException>([&] { Load(bytes); }, "no error");
    }

    TemporaryFolder folder{"oru-bmp"};
};

// Catches a wrong offset, height sign, palette or size in the written headers.
TEST(BmpOutputTest, Gray4TopDownIsByteExact)
{
    const ImageInfo info = Geometry(ImageFormat::Gray4, 256, 64, true);
    std::vector<uint8_t> data(info.GetSize());
    // Neighbouring rows of 128 bytes differ by 0x80 in this pattern, and turning 64 rows upside
    // down swaps odd and even rows, so a flipped image would not compare equal.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    // 256 pixels of 4 bits take 128 bytes a row, and 64 rows give 8192. The pixels start at 54 +
    // 16 * 4 = 118, and 118 + 8192 = 8310 is the file size.
    std::vector<uint8_t> expected = Header(8310, 118, 256, -64, 4, 0, 8192, 16);
    // Spreads each 4-bit level over a full byte and copies it to blue, green and red: level 5
    // gives 0x555555, stored as 55 55 55 00.
    for (uint32_t i = 0; i < 16; ++i)
        Put(expected, i * 0x11 * 0x010101u, 4);
    expected.insert(expected.end(), data.begin(), data.end());
    const std::string file = Written(info, data);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.end()), expected);
}

TEST(BmpOutputTest, BgraHasNoColourTable)
{
    const ImageInfo info = Geometry(ImageFormat::Bgra, 800, 480, false);
    std::vector<uint8_t> data(info.GetSize(), 0x5A);
    const std::string file = Written(info, data);
    // 800 * 4 * 480 = 1536000 pixel bytes follow the headers directly, so the offset is 54 and the
    // colour count 0. The rows run bottom-up here, hence the positive height.
    std::vector<uint8_t> expected = Header(54 + 1536000, 54, 800, 480, 32, 0, 1536000, 0);
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.end()), expected);
}

TEST(BmpOutputTest, MonoGetsBlackAndAmber)
{
    const ImageInfo info = Geometry(ImageFormat::Mono, 8, 1, false);
    const std::string file = Written(info, {0xA5, 0, 0, 0});
    // Eight pixels fit in one byte, but a row is padded to a multiple of four, so the image size
    // is 4. Two colour entries move the pixels to 54 + 8 = 62.
    std::vector<uint8_t> expected = Header(54 + 8 + 4, 62, 8, 1, 1, 0, 4, 2);
    Put(expected, 0, 4);
    // Colour entries are stored blue, green, red and a fourth byte, so the second colour is red
    // 0xFD, green 0xD8, blue 0x35. The pixel byte 0xA5 follows unchanged, with its padding.
    expected.insert(expected.end(), {0x35, 0xD8, 0xFD, 0xFF, 0xA5, 0, 0, 0});
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.end()), expected);
}

TEST(BmpOutputTest, SavedFileMatchesTheStream)
{
    TemporaryFolder folder("oru-bmp");
    auto output = Output::Create(FileFormat::Bmp, "", "");
    const ImageInfo info = Geometry(ImageFormat::Gray4, 4, 2, true);
    const std::vector<uint8_t> data{0x01, 0x23, 0, 0, 0x45, 0x67, 0, 0};
    const std::string stem = (folder.Path() / "shot").string();
    output->Save(stem.c_str(), info, data.data());
    // `output` is still alive here, so Save itself has to leave a finished file behind, under the
    // stem with the extension added.
    std::ifstream file(stem + ".bmp", std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, Written(info, data));
}

// A 4-bit bitmap with a 16-entry table; `whiteFirst` inverts the first colour.
std::vector<uint8_t> Gray4File(int32_t height, bool whiteFirst, const std::vector<uint8_t>& rows)
{
    // Eight pixels of 4 bits make rows of 4 bytes without padding. The file size field stays 0,
    // and the tests that load this bitmap rely on the reader accepting that.
    std::vector<uint8_t> bytes = Header(0, 54 + 64, 8, height, 4, 0, static_cast<uint32_t>(rows.size()), 16);
    for (uint32_t i = 0; i < 16; ++i)
        Put(bytes, (whiteFirst ? 15 - i : i) * 0x11 * 0x010101u, 4);
    bytes.insert(bytes.end(), rows.begin(), rows.end());
    return bytes;
}

TEST_F(BmpFileTest, Gray4BottomUpLoadsTopRowFirst)
{
    const MutableImage image = Load(Gray4File(2, false, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}));
    EXPECT_EQ(image.Info().format, ImageFormat::Gray4);
    EXPECT_EQ(image.Info().stride, 4u);
    // With a positive height the file begins with the bottom row, so the second stored row, 0x89
    // onwards, comes out first.
    EXPECT_EQ(image.Data(), (std::vector<uint8_t>{0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67}));
}

TEST_F(BmpFileTest, Gray4TopDownWhiteFirstIsInverted)
{
    const MutableImage image = Load(Gray4File(-2, true, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}));
    // Index 0 is white in this table, so each 4-bit value v becomes 15 - v: 0x01 turns into 0xFE.
    // The negative height keeps the rows in file order.
    EXPECT_EQ(image.Data(), (std::vector<uint8_t>{0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}));
}

// A 1-bit bitmap 10 pixels wide, two rows, bottom row first.
std::vector<uint8_t> MonoFile(bool whiteFirst)
{
    std::vector<uint8_t> bytes = Header(0, 62, 10, 2, 1, 0, 8, 2);
    Put(bytes, whiteFirst ? 0xFFFFFF : 0, 4);
    Put(bytes, whiteFirst ? 0 : 0xFFFFFF, 4);
    // Ten pixels take two bytes, padded to four. 0x80 0x40 sets pixels 0 and 9 of the bottom row,
    // and 0xC0 sets pixels 0 and 1 of the top row.
    bytes.insert(bytes.end(), {0x80, 0x40, 0, 0, 0xC0, 0x00, 0, 0});
    return bytes;
}

TEST_F(BmpFileTest, MonoExpandsToGray4InBothPolarities)
{
    const MutableImage black = Load(MonoFile(false));
    EXPECT_EQ(black.Info().stride, 8u);
    // Each bit becomes a 4-bit 0 or 15, so ten pixels take 5 bytes, padded to 8. The top row 0xC0
    // gives FF, and in the bottom row pixel 9 is the low half of the fifth byte, 0F.
    EXPECT_EQ(black.Data(), (std::vector<uint8_t>{0xFF, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0, 0, 0, 0x0F, 0, 0, 0}));
    const MutableImage white = Load(MonoFile(true));
    // The padding is inverted along with the pixels, so it is 0xFF here where it was 0 above.
    EXPECT_EQ(white.Data(), (std::vector<uint8_t>{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF,
                                                  0xFF, 0xF0, 0xFF, 0xFF, 0xFF}));
}

struct ErrorCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
};

// The 64 zero bytes after the headers keep the file from ending early, so a refusal comes from the
// field under test and not from missing data.
std::vector<uint8_t> WithHeader(int32_t width, int32_t height, uint16_t bits, uint32_t compression, uint32_t imageSize)
{
    std::vector<uint8_t> bytes = Header(0, 54, width, height, bits, compression, imageSize, 0);
    bytes.resize(bytes.size() + 64, 0);
    return bytes;
}

// Overwrites bytes in place, lowest first, and never grows the vector, so `offset + width` must
// lie within it. The cases use offset 0 for the magic, 10 for the data offset and 46 for the
// colour count.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t offset, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

std::vector<uint8_t> Prefix(std::vector<uint8_t> bytes, size_t count)
{
    bytes.resize(count);
    return bytes;
}

// Catches a reader that accepts a bitmap it cannot decode, or words its refusal differently.
class BmpErrorTest : public BmpFileTest, public testing::WithParamInterface<ErrorCase>
{
};

TEST_P(BmpErrorTest, GivesTheExactText)
{
    EXPECT_EQ(LoadError(GetParam().bytes), GetParam().message);
}

// Sizes in the messages leave out the 14-byte file header: a data offset of 50 gives 36, and a
// file cut to 30 bytes gives 16. TooWide claims the right number of bytes, 65536 / 8 = 8192, and
// is still refused for its width, while 65535 passes this check in the hostile cases below.
INSTANTIATE_TEST_SUITE_P(
    Errors, BmpErrorTest,
    testing::Values(
        ErrorCase{"Gray8", WithHeader(8, 1, 8, 0, 8), "Gray8 format not supported (only bmp mono & grayscale 16 colors without compression)"},
        ErrorCase{"Rgb24", WithHeader(8, 1, 24, 0, 24), "Rgb24 format not supported (only bmp mono & grayscale 16 colors without compression)"},
        ErrorCase{"Compression", WithHeader(8, 1, 4, 2, 4), "Bmp invalid compression 2"},
        ErrorCase{"ImageSizeZero", WithHeader(8, 1, 4, 0, 0), "Bmp invalid image size 0/4"},
        ErrorCase{"TooWide", WithHeader(65536, 1, 1, 0, 8192), "Bmp invalid image size 8192/8192"},
        ErrorCase{"TooHigh", WithHeader(8, -65536, 4, 0, 4), "Bmp invalid image size 4/262144"},
        ErrorCase{"SmallOffset", Patched(WithHeader(8, 1, 4, 0, 4), 10, 50, 4), "Bmp file header too small 36"},
        ErrorCase{"Magic", Patched(WithHeader(8, 1, 4, 0, 4), 0, 0x1234, 2), "Wrong Bmp file magic 0x1234"},
        ErrorCase{"ShortFile", std::vector<uint8_t>{0x42, 0x4D, 0}, "source too small 3"},
        ErrorCase{"ShortHeader", Prefix(Header(0, 54, 8, 1, 4, 0, 4, 0), 30), "Bmp header too small 16"},
        ErrorCase{"ColourCount", Patched(WithHeader(8, 1, 4, 0, 4), 46, 4, 4), "Bmp invalid color count 4"},
        ErrorCase{"ShortData", Header(0, 54, 8, 2, 4, 0, 8, 0), "Cannot read image data 0/8"}),
    [](const auto& info) { return std::string(info.param.name); });

// Catches a bitmap without columns reaching copies of its empty rows (memcpy with null
// pointers, which the undefined-behaviour sanitizer reports): it loads as an image of
// that geometry without pixel bytes, in both bit depths and row orders.
TEST_F(BmpFileTest, ZeroWidthLoadsWithoutPixels)
{
    for (const uint16_t bits : {uint16_t{1}, uint16_t{4}}) {
        for (const int32_t height : {2, -2}) {
            // The claimed image size is 1, more than the zero bytes that empty rows need. A height
            // of -2 must come back as 2, since only the row order depends on its sign.
            const MutableImage image = Load(WithHeader(0, height, bits, 0, 1));
            EXPECT_EQ(image.Info().width, 0) << bits << " " << height;
            EXPECT_EQ(image.Info().height, 2) << bits << " " << height;
            EXPECT_EQ(image.Info().stride, 0u) << bits << " " << height;
            EXPECT_TRUE(image.Data().empty()) << bits << " " << height;
        }
    }
}

// Files whose header claims more than the file holds. The reader's buffers are capped at
// 16 MiB: a reader that sizes them from the header (4 GiB for the data offset, 2 GiB for
// the pixels) fails the cap instead of giving its error text.
struct HostileCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
};

std::vector<uint8_t> Padded(std::vector<uint8_t> bytes, size_t size)
{
    bytes.resize(size, 0);
    return bytes;
}

// The claimed sizes match the geometry, so they pass the size check: 65535 pixels take 32768 bytes
// a row at 4 bits and 8192 at 1 bit, each times 65535 rows. What is really there is the file less
// its headers: 502 - 14 = 488, 218 - 54 = 164 and 218 - 62 = 156.
const HostileCase HostileCases[] = {
    {"DataOffsetPastTheEnd", Padded(Header(502, 0xFFFFFFF0, 8, 1, 4, 0, 4, 0), 502), "Bmp header too small 488"},
    {"Gray4SidesOf65535", Padded(Header(218, 54, 65535, 65535, 4, 0, 2147450880, 0), 218),
     "Cannot read image data 164/2147450880"},
    {"MonoSidesOf65535", Padded(Header(218, 62, 65535, -65535, 1, 0, 536862720, 2), 218),
     "Cannot read image data 156/536862720"},
};

// Lets the test framework print a case by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const HostileCase& c)
{
    return os << c.name;
}

class BmpHostileTest : public BmpFileTest, public testing::WithParamInterface<HostileCase>
{
};

TEST_P(BmpHostileTest, RefusedWithoutBuffersOfTheClaimedSize)
{
    const std::string path = WriteFile(GetParam().bytes);
    // Set after the file is written, so the cap applies to the reader's work and not to the
    // preparation.
    Oru::Testing::AllocationLimit limit(16u << 20);
    EXPECT_EQ(WhatOf<ResourcesLibraryException>([&] { BmpInput("%04u.bmp").Load(path); }, "no error"),
              GetParam().message);
}

// A stream that cannot seek (a pipe) tells nothing of its size: the buffers grow with what arrives.
class UnseekableBuffer : public std::streambuf
{
public:
    explicit UnseekableBuffer(std::vector<uint8_t> bytes) : _bytes(std::move(bytes))
    {
        char* begin = reinterpret_cast<char*>(_bytes.data());
        // The read area covers all the bytes at once. When it is used up, the base class reports
        // the end of the stream, and its seek functions report failure, since neither is
        // overridden.
        setg(begin, begin, begin + _bytes.size());
    }

private:
    std::vector<uint8_t> _bytes;
};

TEST_P(BmpHostileTest, RefusedFromAStreamThatCannotSeek)
{
    UnseekableBuffer buffer(GetParam().bytes);
    std::istream stream(&buffer);
    // Proves that the stream hides its size. A failed tellg of this kind sets no error flag, so
    // the stream can still be read afterwards.
    ASSERT_EQ(stream.tellg(), std::istream::pos_type(-1));
    Oru::Testing::AllocationLimit limit(16u << 20);
    EXPECT_EQ(WhatOf<ResourcesLibraryException>(
                  [&] {
                      BmpInput input("%04u.bmp");
                      std::vector<uint8_t> header = input.RawReadHeader(stream);
                      // The cast below needs a whole info header in the buffer, whatever length
                      // was read. Taking the maximum only ever lengthens it, so a colour table
                      // that was read stays. The first case never gets this far, as its header is
                      // refused in the call above.
                      header.resize(std::max<size_t>(header.size(), sizeof(BmpInternal::BITMAPINFOHEADER) + 4));
                      input.ReadData(stream, *reinterpret_cast<const BmpInternal::BITMAPINFOHEADER*>(header.data()),
                                     ImageFormat::Unknown);
                  },
                  "no error"),
              GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Claims, BmpHostileTest, testing::ValuesIn(HostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BmpFileTest, MissingFileAndEmptyPath)
{
    EXPECT_EQ(WhatOf<ResourcesLibraryException>([&] { BmpInput("").Load((folder.Path() / "none.bmp").string()); }, ""),
              "BmpInput::Load cannot open " + (folder.Path() / "none.bmp").string());
    // An empty path is refused with its own text before any attempt to open a file, unlike the
    // missing file above.
    EXPECT_EQ(WhatOf<ResourcesLibraryException>([&] { BmpInput("").Load(""); }, ""), "Input::Load nullptr in filePath");
}

TEST_F(BmpFileTest, WrittenGray4ReadsBackUnchanged)
{
    const ImageInfo info = Geometry(ImageFormat::Gray4, 48, 16, true);
    std::vector<uint8_t> data(info.GetSize());
    // Rows are 24 bytes long and start 24 * 13 = 312, or 56 modulo 256, apart, so all 16 rows
    // differ and a swapped or flipped row would show.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 13);
    const std::string file = Written(info, data);
    const MutableImage image = Load(std::vector<uint8_t>(file.begin(), file.end()));
    EXPECT_EQ(image.Info().width, 48);
    EXPECT_EQ(image.Info().height, 16);
    EXPECT_EQ(image.Data(), data);
}

} // namespace
