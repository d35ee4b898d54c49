// Text pictures.
#include "vorduc/ExportImageAscii.h"

#include "Oru/Wy/Core/Exception.h"
#include "support/ExceptionText.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using Oru::DevireController::Vorduc::ExportImage::Ascii;
using Oru::Wy::Core::Exception::InvalidArgument;
using Oru::Testing::Lines;
using Oru::Testing::ReadFile;

namespace {

// Checks the text form of icon and screen pictures, where one character stands for one pixel and
// one line for one row. AsciiOf writes a picture into a string with '+' for lit and a blank for
// dark, and the tests compare its lines or catch the exception it passes on. Save is tested
// through a real file in a temporary folder, with other characters to show that the arguments
// count.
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
    // 24 bytes for 48 pixels means 4 bits each, high nibble first. 0xF0 lights pixel 0 and 0x02
    // lights pixel 3, so any non-zero nibble counts as lit. The last byte, 0x10, lights pixel 46
    // of row 15.
    std::vector<uint8_t> icon(384, 0);
    icon[0] = 0xF0;
    icon[1] = 0x02;
    icon[383] = 0x10;
    const auto lines = Lines(AsciiOf(icon, 48, 16, 24));
    ASSERT_EQ(16u, lines.size());
    for (const auto& line : lines)
        EXPECT_EQ(48u, line.size());
    EXPECT_EQ("+  +", lines[0].substr(0, 4));
    EXPECT_EQ(std::string(46, ' ') + "+ ", lines[15]);

    // 8 bytes per row means one bit per pixel, highest bit first: 0xA0 is 1010 0000. A row stores
    // 64 bits, but only 48 are drawn.
    std::vector<uint8_t> bits(128, 0);
    bits[0] = 0xA0;
    bits[7] = 0x01;
    const auto oneBit = Lines(AsciiOf(bits, 48, 16, 8));
    ASSERT_EQ(16u, oneBit.size());
    for (const auto& line : oneBit)
        EXPECT_EQ(48u, line.size());
    EXPECT_EQ("+ + ", oneBit[0].substr(0, 4));
    // Byte 7 of a row lies beyond 48 pixels.
    EXPECT_EQ(std::string::npos, oneBit[0].find('+', 3));

    const auto screen = Lines(AsciiOf(std::vector<uint8_t>(2048, 0xFF), 256, 64, 32));
    ASSERT_EQ(64u, screen.size());
    EXPECT_EQ(std::string(256, '+'), screen[63]);
    // Each row is 256 characters and a line break. A height of 0, below, gives no text at all.
    EXPECT_EQ(64u * 257, AsciiOf(std::vector<uint8_t>(8192, 0), 256, 64, 128).size());
    EXPECT_EQ("", AsciiOf(std::vector<uint8_t>(384, 0), 48, 0, 24));
}

// Catches sizes and widths that pass unchecked, and messages without their numbers.
TEST(ExportAsciiTest, Refusals)
{
    // Returns the message of the exception, or "no exception" if none came. Height and row size
    // are just 1, as the refusals depend on size and width.
    const auto Error = [](std::size_t size, uint16_t width) {
        return Oru::Testing::WhatOf<InvalidArgument>(
            [&] { AsciiOf(std::vector<uint8_t>(size, 0), width, 1, 1); }, "no exception");
    };
    EXPECT_EQ("invalid width 100 icon 48 screen 256", Error(384, 100));
    EXPECT_EQ("invalid size 200", Error(200, 48));
    // 384 bytes are right for an icon but not for a width of 256, so the size is judged together
    // with the width.
    EXPECT_EQ("invalid size 384", Error(384, 256));
    EXPECT_EQ("invalid size 8192", Error(8192, 48));
}

// Catches an ignored lit or dark character, and a failed file reported as written.
TEST(ExportAsciiTest, Save)
{
    Oru::Testing::TemporaryFolder folder("vorduc-ascii");
    const auto path = folder.Path() / "a.ico.txt";
    ASSERT_TRUE(Ascii::Save(path.c_str(), std::vector<uint8_t>(384, 0x0F), 48, 16, 24, '#', '.'));
    const auto lines = Lines(ReadFile(path));
    ASSERT_EQ(16u, lines.size());
    // Each 0x0F byte is a dark pixel followed by a lit one.
    EXPECT_EQ(".#.#.#", lines[0].substr(0, 6));
    EXPECT_FALSE(Ascii::Save(nullptr, std::vector<uint8_t>(384, 0), 48, 16, 24, '+', ' '));
    EXPECT_FALSE(Ascii::Save("/nonexistent/a.txt", std::vector<uint8_t>(384, 0), 48, 16, 24, '+', ' '));
    // A wrong size throws, whereas a file that cannot be opened just gives false.
    EXPECT_THROW(Ascii::Save(path.c_str(), std::vector<uint8_t>(3, 0), 48, 16, 24, '+', ' '), InvalidArgument);
}

