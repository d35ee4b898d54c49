// Text pictures, source-code arrays and the generated table files.
#include "vorduc/ExportImageAscii.h"
#include "vorduc/ExportImageDataC.h"

#include "Oru/Wy/Core/Exception.h"
#include "support/ExceptionText.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using Oru::DevireController::Vorduc::ExportImage::Ascii;
using Oru::DevireController::Vorduc::ExportImage::DataC;
using Oru::Wy::Core::Exception::InvalidArgument;

namespace {

// Checks how pictures are exported, both as text with one character per pixel and as rows of a C
// array with the table files around them. The Ascii tests mostly write to a string through
// AsciiOf, while the DataC tests write rows to a stream, save them to files, or wrap entries
// between Open and Close. Files go into temporary folders and are read back whole with Contents,
// then split by Lines where single rows matter. Both exporters throw for a wrong data size but
// return false when a file cannot be opened.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Reads in binary mode so that the sizes compared below count the bytes really written. A file
// that cannot be opened gives an empty string.
std::string Contents(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Fixes '+' for lit and a blank for dark. Exceptions from Write pass through, which the refusal
// test relies on.
std::string AsciiOf(const std::vector<uint8_t>& data, uint16_t width, uint16_t height, uint16_t bytesPerRow)
{
    std::ostringstream stream;
    Ascii::Write(stream, data, width, height, bytesPerRow, '+', ' ');
    return stream.str();
}

} // namespace

// Catches a nibble or bit order reversed, and 1-bit lines running past the width.
TEST(ExportAsciiTest, Depths)
{
    std::vector<uint8_t> icon(384, 0);
    // The first pixel of a byte is its high nibble: 0xF0, 0x02 reads as lit, dark, dark, lit. A
    // value as low as 2 or 1 already counts as lit.
    icon[0] = 0xF0;
    icon[1] = 0x02;
    icon[383] = 0x10;
    const auto lines = Lines(AsciiOf(icon, 48, 16, 24));
    ASSERT_EQ(16u, lines.size());
    for (const auto& line : lines)
        EXPECT_EQ(48u, line.size());
    EXPECT_EQ("+  +", lines[0].substr(0, 4));
    // Byte 383 ends row 15. Its high nibble is pixel 46, which leaves 46 blanks before the '+' and
    // one after it.
    EXPECT_EQ(std::string(46, ' ') + "+ ", lines[15]);

    std::vector<uint8_t> bits(128, 0);
    // The highest bit is the leftmost pixel, so 0xA0 gives lit, dark, lit, dark.
    bits[0] = 0xA0;
    // This bit would be pixel 63 and must not appear, since the line ends after 48.
    bits[7] = 0x01;
    const auto oneBit = Lines(AsciiOf(bits, 48, 16, 8));
    ASSERT_EQ(16u, oneBit.size());
    for (const auto& line : oneBit)
        EXPECT_EQ(48u, line.size());
    EXPECT_EQ("+ + ", oneBit[0].substr(0, 4));
    // Byte 7 of a row lies beyond 48 pixels.
    EXPECT_EQ(std::string::npos, oneBit[0].find('+', 3));

    // The same screen size is accepted in both depths: 2048 bytes with 32 per row at one bit, and
    // 8192 bytes with 128 per row at four bits.
    const auto screen = Lines(AsciiOf(std::vector<uint8_t>(2048, 0xFF), 256, 64, 32));
    ASSERT_EQ(64u, screen.size());
    EXPECT_EQ(std::string(256, '+'), screen[63]);
    EXPECT_EQ(64u * 257, AsciiOf(std::vector<uint8_t>(8192, 0), 256, 64, 128).size());
    EXPECT_EQ("", AsciiOf(std::vector<uint8_t>(384, 0), 48, 0, 24));
}

// Catches sizes and widths that pass unchecked, and messages without their numbers.
TEST(ExportAsciiTest, Refusals)
{
    // Turns a refusal into its message so that the numbers in it can be compared. A call that
    // passes shows up as "no exception".
    const auto Error = [](std::size_t size, uint16_t width) {
        return Oru::Testing::WhatOf<InvalidArgument>(
            [&] { AsciiOf(std::vector<uint8_t>(size, 0), width, 1, 1); }, "no exception");
    };
    // 384 bytes would suit an icon, so it is the width that is refused here. The message lists the
    // two widths allowed.
    EXPECT_EQ("invalid width 100 icon 48 screen 256", Error(384, 100));
    EXPECT_EQ("invalid size 200", Error(200, 48));
    EXPECT_EQ("invalid size 384", Error(384, 256));
    // 8192 bytes fit a screen but not an icon, the reverse of the case before.
    EXPECT_EQ("invalid size 8192", Error(8192, 48));
}

// Catches an ignored lit or dark character, and a failed file reported as written.
TEST(ExportAsciiTest, Save)
{
    Oru::Testing::TemporaryFolder folder("vorduc-ascii");
    const auto path = folder.Path() / "a.ico.txt";
    ASSERT_TRUE(Ascii::Save(path.c_str(), std::vector<uint8_t>(384, 0x0F), 48, 16, 24, '#', '.'));
    const auto lines = Lines(Contents(path));
    ASSERT_EQ(16u, lines.size());
    // 0x0F has a dark high nibble and a lit low one, so '.' comes first.
    EXPECT_EQ(".#.#.#", lines[0].substr(0, 6));
    EXPECT_FALSE(Ascii::Save(nullptr, std::vector<uint8_t>(384, 0), 48, 16, 24, '+', ' '));
    EXPECT_FALSE(Ascii::Save("/nonexistent/a.txt", std::vector<uint8_t>(384, 0), 48, 16, 24, '+', ' '));
    // The path is usable here, so the exception comes from the 3 bytes of data alone.
    EXPECT_THROW(Ascii::Save(path.c_str(), std::vector<uint8_t>(3, 0), 48, 16, 24, '+', ' '), InvalidArgument);
}

// Catches separators, blanks or digits that change the 138-character rows, and a stream left in hexadecimal.
TEST(ExportDataCTest, Rows)
{
    std::ostringstream six;
    // Settings made by the caller before Write: they must not show in the row, and must still be
    // there afterwards.
    six.width(5);
    six.fill('*');
    DataC::Write(six, {0x00, 0x11, 0x22, 0x33, 0x44, 0xAB}, 12, 1, 6);
    EXPECT_EQ("    {0x00,0x11, 0x22,0x33, 0x44,0xAB},\n", six.str());
    EXPECT_EQ(5, six.width());
    EXPECT_EQ('*', six.fill());
    six.width(0);
    // Proves that the stream counts in decimal again; in hexadecimal this would append ff.
    six << 255;
    EXPECT_EQ("    {0x00,0x11, 0x22,0x33, 0x44,0xAB},\n255", six.str());

    std::ostringstream odd;
    DataC::Write(odd, {1, 2, 3}, 0, 1, 3);
    // Bytes are grouped in pairs with a blank between the groups, so the third byte stands alone
    // before the brace.
    EXPECT_EQ("    {0x01,0x02, 0x03},\n", odd.str());

    Oru::Testing::TemporaryFolder folder("vorduc-datac");
    const auto path = folder.Path() / "empty.c";
    std::vector<uint8_t> icon(384);
    // Each byte holds its own index modulo 256, which makes the start of a row predictable: row 1
    // begins at 24, or 0x18.
    for (std::size_t i = 0; i < icon.size(); ++i)
        icon[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(DataC::Save(path.c_str(), icon));
    const std::string text = Contents(path);
    EXPECT_EQ(2208u, text.size());
    const auto lines = Lines(text);
    ASSERT_EQ(16u, lines.size());
    for (const auto& line : lines) {
        // One less than the 138 characters written per row, because Lines drops the line break.
        EXPECT_EQ(137u, line.size());
        EXPECT_EQ("    {", line.substr(0, 5));
        EXPECT_EQ("},", line.substr(135));
        EXPECT_EQ(23, std::count(line.begin(), line.end() - 2, ','));
        // 4 blanks of indent and 11 between the 12 pairs of bytes.
        EXPECT_EQ(4 + 11, std::count(line.begin(), line.end(), ' '));
    }
    EXPECT_EQ("    {0x18,0x19, 0x1A,0x1B,", lines[1].substr(0, 26));
}

// Catches an icon form that saves other sizes, and failures reported as success.
TEST(ExportDataCTest, SaveRefusals)
{
    Oru::Testing::TemporaryFolder folder("vorduc-datac");
    const auto path = folder.Path() / "x.c";
    EXPECT_EQ("wrong ico size 383", Oru::Testing::WhatOf<std::runtime_error>(
                                        [&] { DataC::Save(path.c_str(), std::vector<uint8_t>(383)); }, "none"));
    // The size is refused before the file is created.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(DataC::Save(nullptr, std::vector<uint8_t>(384)));
    EXPECT_FALSE(DataC::Save("/nonexistent/x.c", std::vector<uint8_t>(384)));
    // With explicit dimensions a screen is accepted, at 128 bytes for each of its 64 rows.
    EXPECT_TRUE(DataC::Save(path.c_str(), std::vector<uint8_t>(8192), 256, 64, 128));
    EXPECT_EQ(64u * (5 + 128 * 4 + 127 + 63 + 3), Contents(path).size());
}

// Catches heads and tails that differ from what the built-in tables are compiled from.
TEST(ExportDataCTest, OpenAndClose)
{
    Oru::Testing::TemporaryFolder folder("vorduc-tables");
    const std::string directory = folder.Path().string() + "/";
    {
        // The streams belong to the caller, who writes the entries between Open and Close. The
        // inner block ends their life before the files are read.
        std::ofstream data;
        std::ofstream info;
        DataC::Open(directory, "Icon", 48, data, info);
        data << "#include \"empty.c\"\n";
        DataC::Close("Icon", 16, data, info);
        EXPECT_FALSE(data.is_open());
        EXPECT_FALSE(info.is_open());
    }
    // The array is indexed by row, not by picture: picture 2 starts at row 2 * 16 = 32. That is
    // why Close needs the height and Open the width.
    EXPECT_EQ("#include \"../IconInfo.h\"\n"
              "static const uint8_t IconsData[][24] = {\n"
              "#include \"empty.c\"\n"
              "};\n"
              "const uint8_t* GetIconData(int32_t index) { return IconsData[index * 16]; }\n",
              Contents(folder.Path() / "IconsData.cpp"));
    EXPECT_EQ("#include \"../IconType.h\"\n"
              "#include \"../IconInfo.h\"\n"
              "static const IconInfo IconsInfo[] = {\n"
              "};\n"
              "const IconInfo& GetIconInfo(int32_t index) { return IconsInfo[index]; }\n"
              "int32_t GetIconCount() { return static_cast<int32_t>(sizeof(IconsInfo)/sizeof(IconsInfo[0])); }\n",
              Contents(folder.Path() / "IconsInfo.cpp"));

    std::ofstream data;
    std::ofstream info;
    // Open and Close must write 128 and 64 in decimal whatever base the stream has.
    data << std::hex;
    DataC::Open(directory, "Screen", 256, data, info);
    DataC::Close("Screen", 64, data, info);
    EXPECT_EQ("#include \"../IconInfo.h\"\n"
              "static const uint8_t ScreensData[][128] = {\n"
              "};\n"
              "const uint8_t* GetScreenData(int32_t index) { return ScreensData[index * 64]; }\n",
              Contents(folder.Path() / "ScreensData.cpp"));
    EXPECT_EQ("#include \"../IconType.h\"\n"
              "#include \"../IconInfo.h\"\n"
              "static const IconInfo ScreensInfo[] = {\n"
              "};\n"
              "const IconInfo& GetScreenInfo(int32_t index) { return ScreensInfo[index]; }\n"
              "int32_t GetScreenCount() { return static_cast<int32_t>(sizeof(ScreensInfo)/sizeof(ScreensInfo[0])); }\n",
              Contents(folder.Path() / "ScreensInfo.cpp"));
}

// Catches a folder that cannot take the files breaking the later writes.
TEST(ExportDataCTest, FilesThatCannotBeCreated)
{
    std::ofstream data;
    std::ofstream info;
    // Open does not throw when the folder is missing. It leaves both streams failed, which is how
    // a caller can notice.
    DataC::Open("/nonexistent/folder/", "Icon", 48, data, info);
    EXPECT_TRUE(data.fail());
    EXPECT_TRUE(info.fail());
    data << "#include \"x.c\"\n";
    // Close has to cope with streams that were never opened, and must not clear their failed
    // state.
    DataC::Close("Icon", 16, data, info);
    EXPECT_TRUE(data.fail());
}
