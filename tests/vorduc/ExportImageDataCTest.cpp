// Source-code arrays and the generated table files.
#include "vorduc/ExportImageDataC.h"

#include "support/ExceptionText.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using Oru::DevireController::Vorduc::ExportImage::DataC;
using Oru::Testing::Lines;
using Oru::Testing::ReadFile;

namespace {

} // namespace

// Catches separators, blanks or digits that change the 138-character rows, and a stream left in hexadecimal.
TEST(ExportDataCTest, Rows)
{
    std::ostringstream six;
    // The width and fill set here must neither pad the hexadecimal bytes nor be lost, although an
    // ordinary formatted output would reset the width to 0.
    six.width(5);
    six.fill('*');
    DataC::Write(six, {0x00, 0x11, 0x22, 0x33, 0x44, 0xAB}, 12, 1, 6);
    EXPECT_EQ("    {0x00,0x11, 0x22,0x33, 0x44,0xAB},\n", six.str());
    EXPECT_EQ(5, six.width());
    EXPECT_EQ('*', six.fill());
    // Without the width, 255 prints unpadded, and as decimal only if Write restored the number
    // base.
    six.width(0);
    six << 255;
    EXPECT_EQ("    {0x00,0x11, 0x22,0x33, 0x44,0xAB},\n255", six.str());

    std::ostringstream odd;
    // The row length comes from the bytes per row, as the width of 0 shows. A last byte without a
    // partner gets no comma after it.
    DataC::Write(odd, {1, 2, 3}, 0, 1, 3);
    EXPECT_EQ("    {0x01,0x02, 0x03},\n", odd.str());

    Oru::Testing::TemporaryFolder folder("vorduc-datac");
    const auto path = folder.Path() / "empty.c";
    std::vector<uint8_t> icon(384);
    for (std::size_t i = 0; i < icon.size(); ++i)
        icon[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(DataC::Save(path.c_str(), icon));
    const std::string text = ReadFile(path);
    // 16 rows of 138 characters: 5 for the head, 24 * 4 for the bytes, 23 commas, 11 blanks
    // between pairs, 2 for the tail and the line break.
    EXPECT_EQ(2208u, text.size());
    const auto lines = Lines(text);
    ASSERT_EQ(16u, lines.size());
    for (const auto& line : lines) {
        EXPECT_EQ(137u, line.size());
        EXPECT_EQ("    {", line.substr(0, 5));
        EXPECT_EQ("},", line.substr(135));
        // The range stops before the closing "},", so its comma is not counted.
        EXPECT_EQ(23, std::count(line.begin(), line.end() - 2, ','));
        EXPECT_EQ(4 + 11, std::count(line.begin(), line.end(), ' '));
    }
    // Row 1 begins with byte 24, which is 0x18.
    EXPECT_EQ("    {0x18,0x19, 0x1A,0x1B,", lines[1].substr(0, 26));
}

// Catches an icon form that saves other sizes, and failures reported as success.
TEST(ExportDataCTest, SaveRefusals)
{
    Oru::Testing::TemporaryFolder folder("vorduc-datac");
    const auto path = folder.Path() / "x.c";
    // The form without dimensions accepts 384 bytes only. It checks before it opens the file, so
    // no empty file is left behind.
    EXPECT_EQ("wrong ico size 383", Oru::Testing::WhatOf<std::runtime_error>(
                                        [&] { DataC::Save(path.c_str(), std::vector<uint8_t>(383)); }, "none"));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(DataC::Save(nullptr, std::vector<uint8_t>(384)));
    EXPECT_FALSE(DataC::Save("/nonexistent/x.c", std::vector<uint8_t>(384)));
    EXPECT_TRUE(DataC::Save(path.c_str(), std::vector<uint8_t>(8192), 256, 64, 128));
    // 64 rows of 710 characters: head 5, 128 bytes of 4 characters, 127 commas, 63 blanks, and 3
    // for the tail with its line break.
    EXPECT_EQ(64u * (5 + 128 * 4 + 127 + 63 + 3), ReadFile(path).size());
}

// Catches heads and tails that differ from what the built-in tables are compiled from.
TEST(ExportDataCTest, OpenAndClose)
{
    Oru::Testing::TemporaryFolder folder("vorduc-tables");
    // Open puts the file name directly behind this text, so the separator must be part of it.
    const std::string directory = folder.Path().string() + "/";
    {
        std::ofstream data;
        std::ofstream info;
        // Open writes the heads and leaves both streams open for the caller's entries, and Close
        // adds the tails and closes them. The width of 48 becomes 24 bytes per row, two pixels to
        // a byte.
        DataC::Open(directory, "Icon", 48, data, info);
        data << "#include \"empty.c\"\n";
        DataC::Close("Icon", 16, data, info);
        EXPECT_FALSE(data.is_open());
        EXPECT_FALSE(info.is_open());
    }
    // The name "Icon" gets an s for the file and the array but not for the function. The factor 16
    // is the height given to Close, as each picture takes 16 rows of the array.
    EXPECT_EQ("#include \"../IconInfo.h\"\n"
              "static const uint8_t IconsData[][24] = {\n"
              "#include \"empty.c\"\n"
              "};\n"
              "const uint8_t* GetIconData(int32_t index) { return IconsData[index * 16]; }\n",
              ReadFile(folder.Path() / "IconsData.cpp"));
    EXPECT_EQ("#include \"../IconType.h\"\n"
              "#include \"../IconInfo.h\"\n"
              "static const IconInfo IconsInfo[] = {\n"
              "};\n"
              "const IconInfo& GetIconInfo(int32_t index) { return IconsInfo[index]; }\n"
              "int32_t GetIconCount() { return static_cast<int32_t>(sizeof(IconsInfo)/sizeof(IconsInfo[0])); }\n",
              ReadFile(folder.Path() / "IconsInfo.cpp"));

    std::ofstream data;
    std::ofstream info;
    // A stream left in hexadecimal must not change the generated numbers: 128 would become 80 and
    // 64 would become 40.
    data << std::hex;
    DataC::Open(directory, "Screen", 256, data, info);
    DataC::Close("Screen", 64, data, info);
    EXPECT_EQ("#include \"../IconInfo.h\"\n"
              "static const uint8_t ScreensData[][128] = {\n"
              "};\n"
              "const uint8_t* GetScreenData(int32_t index) { return ScreensData[index * 64]; }\n",
              ReadFile(folder.Path() / "ScreensData.cpp"));
    EXPECT_EQ("#include \"../IconType.h\"\n"
              "#include \"../IconInfo.h\"\n"
              "static const IconInfo ScreensInfo[] = {\n"
              "};\n"
              "const IconInfo& GetScreenInfo(int32_t index) { return ScreensInfo[index]; }\n"
              "int32_t GetScreenCount() { return static_cast<int32_t>(sizeof(ScreensInfo)/sizeof(ScreensInfo[0])); }\n",
              ReadFile(folder.Path() / "ScreensInfo.cpp"));
}

// Catches a folder that cannot take the files breaking the later writes.
TEST(ExportDataCTest, FilesThatCannotBeCreated)
{
    std::ofstream data;
    std::ofstream info;
    DataC::Open("/nonexistent/folder/", "Icon", 48, data, info);
    EXPECT_TRUE(data.fail());
    EXPECT_TRUE(info.fail());
    // Output to a failed stream does nothing, so the caller can go on writing. The failure must
    // still be visible after Close.
    data << "#include \"x.c\"\n";
    DataC::Close("Icon", 16, data, info);
    EXPECT_TRUE(data.fail());
}
