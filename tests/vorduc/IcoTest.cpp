// Raw icon files and the choice of reader by extension.
#include "vorduc/Bmp.h"
#include "vorduc/Ico.h"

#include "support/ExceptionText.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

using Oru::DevireController::Vorduc::Bmp;
using Oru::DevireController::Vorduc::Ico;

namespace {

class IcoTest : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) const { return (_folder.Path() / name).string(); }

    std::string File(const std::string& name, std::size_t size) const
    {
        std::ofstream file(Path(name), std::ios::binary);
        for (std::size_t i = 0; i < size; ++i)
            file.put(static_cast<char>(i * 13 + 1));
        return Path(name);
    }

    static std::vector<uint8_t> Bytes(std::size_t size)
    {
        std::vector<uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(i * 13 + 1);
        return bytes;
    }

    Oru::Testing::TemporaryFolder _folder{"vorduc-ico"};
};

} // namespace

// Catches a short file that leaves bytes behind or throws, and a long one read whole.
TEST_F(IcoTest, RawFilesOfEverySize)
{
    const struct
    {
        std::size_t size;
        std::size_t kept;
    } cases[] = {{383, 0}, {384, 384}, {400, 384}, {0, 0}};
    for (const auto& c : cases) {
        std::vector<uint8_t> pixels{1, 2, 3};
        Ico::Load(File("icon.raw", c.size).c_str(), pixels);
        EXPECT_EQ(c.kept, pixels.size()) << c.size;
        if (c.kept != 0) {
            EXPECT_EQ(Bytes(384), pixels) << c.size;
        }
    }
}

// Catches the stream form's count and the vector it leaves.
TEST_F(IcoTest, StreamForm)
{
    const auto bytes = Bytes(400);
    std::istringstream full(std::string(bytes.begin(), bytes.end()));
    std::vector<uint8_t> pixels;
    EXPECT_EQ(384, Ico::Load(full, pixels));
    EXPECT_EQ(Bytes(384), pixels);
    std::istringstream shortStream(std::string(bytes.begin(), bytes.begin() + 383));
    EXPECT_EQ(383, Ico::Load(shortStream, pixels));
    EXPECT_TRUE(pixels.empty());
}

// Catches the extension compared with case, and a BMP file read as raw bytes.
TEST_F(IcoTest, BmpExtensionInAnyCase)
{
    const auto icon = Bytes(384);
    ASSERT_TRUE(Bmp::Save(Path("icon.BMP").c_str(), icon, 48, 16, 4));
    std::vector<uint8_t> pixels;
    Ico::Load(Path("icon.BMP").c_str(), pixels);
    EXPECT_EQ(icon, pixels);
    // A BMP of another size is refused by the BMP reader, not cut to 384 bytes.
    ASSERT_TRUE(Bmp::Save(Path("wide.bmp").c_str(), Bytes(512), 64, 16, 4));
    EXPECT_EQ("bmp invalid width 64", Oru::Testing::WhatOf<std::exception>(
                                          [&] { Ico::Load(Path("wide.bmp").c_str(), pixels); }, "no exception"));
}

// Catches a missing file or a path without an extension passing silently.
TEST_F(IcoTest, PathsThatCannotBeRead)
{
    std::vector<uint8_t> pixels;
    const auto Error = [&](const std::string& path) {
        return Oru::Testing::WhatOf<std::runtime_error>([&] { Ico::Load(path.c_str(), pixels); }, "no exception");
    };
    EXPECT_EQ("cannot read " + Path("missing.ico"), Error(Path("missing.ico")));
    File("noextension", 384);
    // The folder's name holds no '.', so the whole path has none.
    ASSERT_EQ(std::string::npos, Path("noextension").find('.'));
    EXPECT_EQ("cannot read " + Path("noextension"), Error(Path("noextension")));
}

// Catches bytes changed on the way out, and failures reported as success.
TEST_F(IcoTest, WriteAndSave)
{
    const std::vector<uint8_t> bytes{0, 0xFF, 10, 13, 26};
    std::ostringstream stream;
    Ico::Write(stream, bytes);
    EXPECT_EQ(std::string("\0\xFF\n\r\x1A", 5), stream.str());
    ASSERT_TRUE(Ico::Save(Path("dir-read.bin").c_str(), bytes));
    std::ifstream file(Path("dir-read.bin"), std::ios::binary);
    EXPECT_EQ(stream.str(), std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    EXPECT_FALSE(Ico::Save(nullptr, bytes));
    EXPECT_FALSE(Ico::Save("/nonexistent/folder/a.ico", bytes));
}
