// The .hpp array rows and the .c source file, byte for byte.
#include "Oru/ResourcesLibrary/Image/SourceOutput.h"
#include "Oru/ResourcesLibrary/ResourcesLibraryException.h"

#include "support/ImageGeometry.h"
#include "support/ExceptionText.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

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

// Reads in binary mode so that the comparison sees the exact bytes. A file that cannot be opened
// also reads as "".
std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Catches lower-case digits, a wrong separator rhythm or a stream left in hexadecimal.
TEST(HppOutputTest, RowsAndStreamState)
{
    std::ostringstream stream;
    // A formatted insert uses up the width and pads with the fill character. Setting both
    // beforehand shows that the rows come out unpadded and that the writer puts the caller's
    // settings back.
    stream.width(7);
    stream.fill('*');
    HppOutput output(FileFormat::Hpp, "");
    const std::vector<uint8_t> data{0x00, 0x11, 0xAB, 0x33, 0x0A, 0xFF, 0x01, 0x02};
    output.Write(stream, Geometry(ImageFormat::Gray4, 8, 2), data.data());
    // Bytes go in pairs: a bare comma inside a pair, a comma and a space between pairs. Eight
    // Gray4 pixels are 4 bytes, so each row has two pairs.
    EXPECT_EQ(stream.str(), "    {0x00,0x11, 0xAB,0x33},\n    {0x0A,0xFF, 0x01,0x02},\n");
    EXPECT_EQ(stream.width(), 7);
    EXPECT_EQ(stream.fill(), '*');
    stream.str("");
    // The restored width of 7 would turn the number into "*****26". A stream left in hexadecimal
    // would print 1a instead.
    stream.width(0);
    stream << 26;
    EXPECT_EQ(stream.str(), "26");
}

TEST(HppOutputTest, KeepsThePaddingBytes)
{
    std::ostringstream stream;
    // Two Gray4 pixels need one byte. The other three pad the row to its stride of 4 and are
    // printed too.
    const std::vector<uint8_t> data{0xF0, 0, 0, 0};
    HppOutput(FileFormat::Hpp, "").Write(stream, Geometry(ImageFormat::Gray4, 2, 1), data.data());
    EXPECT_EQ(stream.str(), "    {0xF0,0x00, 0x00,0x00},\n");
}

TEST(HppOutputTest, SavedFileHoldsTheRowsOnly)
{
    TemporaryFolder folder("oru-hpp");
    const std::string path = (folder.Path() / "rows.hpp").string();
    const std::vector<uint8_t> data{1, 2, 3, 4};
    Output::Create(FileFormat::Hpp, "", "")->Save(path.c_str(), Geometry(ImageFormat::Gray4, 8, 1), data.data());
    EXPECT_EQ(ReadAll(path), "    {0x01,0x02, 0x03,0x04},\n");
    // Saving zero rows to the same path has to leave an empty file, which shows that the old row
    // is not kept.
    Output::Create(FileFormat::Hpp, "", "")->Save(path.c_str(), Geometry(ImageFormat::Gray4, 8, 0), data.data());
    EXPECT_EQ(ReadAll(path), "");
}

class CppOutputTest : public testing::Test
{
protected:
    // The name matters beyond the path, since its stem ends up in the generated function: Play.c
    // gives GetIconPlay.
    std::string Saved(const char* name, const ImageInfo& info, const std::vector<uint8_t>& data)
    {
        const std::string path = (folder.Path() / name).string();
        Output::Create(FileFormat::C, "", "")->Save(path.c_str(), info, data.data());
        return ReadAll(path);
    }

    TemporaryFolder folder{"oru-cpp"};
};

TEST_F(CppOutputTest, SourceFileOfAnIcon)
{
    // Eight Gray4 pixels take 4 bytes, hence the inner size [4] and two rows from eight bytes.
    const std::vector<uint8_t> data{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(Saved("Play.c", Geometry(ImageFormat::Gray4, 8, 2), data),
              "#include \"../IconInfo.h\"\nstatic const uint8_t IconsData[][4] = {\n"
              "    {0x01,0x23, 0x45,0x67},\n    {0x89,0xAB, 0xCD,0xEF},\n"
              "};\nconst uint8_t* GetIconPlay() { return IconsData; }\n");
}

TEST_F(CppOutputTest, NoRowsAndStemWithoutExtension)
{
    // Without an extension the whole name is the stem. Zero rows still give the complete frame of
    // array and function.
    EXPECT_EQ(Saved("Play", Geometry(ImageFormat::Gray4, 8, 0), {0}),
              "#include \"../IconInfo.h\"\nstatic const uint8_t IconsData[][4] = {\n"
              "};\nconst uint8_t* GetIconPlay() { return IconsData; }\n");
}

// Catches rows longer than the declared inner size, which would not compile.
TEST_F(CppOutputTest, RowsMatchTheDeclaredInnerSize)
{
    // 48 Mono pixels take 6 bytes, padded to a stride of 8. The inner size counts the 6 pixel
    // bytes, so 7 and 8 are dropped here, whereas HppOutput writes its padding.
    const ImageInfo info = Geometry(ImageFormat::Mono, 48, 1);
    const std::vector<uint8_t> data{1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(Saved("Wide.c", info, data),
              "#include \"../IconInfo.h\"\nstatic const uint8_t IconsData[][6] = {\n"
              "    {0x01,0x02, 0x03,0x04, 0x05,0x06},\n"
              "};\nconst uint8_t* GetIconWide() { return IconsData; }\n");
}

TEST_F(CppOutputTest, Errors)
{
    CppOutput output("");
    const std::vector<uint8_t> data(4);
    EXPECT_EQ(WhatOf<ResourcesLibraryException>([&] { output.Save("", Geometry(ImageFormat::Gray4, 8, 1), data.data()); }, ""),
              "Empty filePath");
    // The folder "missing" is never created, so the file cannot be opened for writing. The message
    // carries the full path, unlike the one for an empty path.
    const std::string path = (folder.Path() / "missing" / "x.c").string();
    EXPECT_EQ(WhatOf<ResourcesLibraryException>([&] { output.Save(path.c_str(), Geometry(ImageFormat::Gray4, 8, 1), data.data()); }, ""),
              "Cannot save file " + path);
}

} // namespace
