// The image and firmware readers given a FIFO or a folder where a file belongs: refused at once, never waited on.
#include "support/ExceptionText.h"
#include "support/TemporaryFolder.h"

#include "vorduc/Bmp.h"
#include "vorduc/HexManager.h"
#include "vorduc/Ico.h"
#include "vorduc/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <string>
#include <vector>

namespace Oru::Testing {
namespace {

using namespace std::chrono_literals;
using DevireController::Vorduc::Bmp;
using DevireController::Vorduc::HexManager;
using DevireController::Vorduc::Ico;
namespace fs = std::filesystem;

// What a reader says of `path`: its error text, or "no exception".
using Reader = std::function<std::string(const std::string& path)>;

struct SpecialFileCase
{
    const char* name;
    const char* file;
    Reader read;
    // The text expected for a path; the FIFO's or the folder's path is appended.
    std::string prefix;
    std::string suffix;
};

std::string LoadImage(const std::string& path)
{
    return WhatOf<std::exception>([&] { Bmp::Load(path.c_str()); }, "no exception");
}

std::string LoadIconBmp(const std::string& path)
{
    std::vector<uint8_t> pixels;
    return WhatOf<std::exception>([&] { Bmp::Load(path.c_str(), pixels); }, "no exception");
}

std::string LoadRawIcon(const std::string& path)
{
    std::vector<uint8_t> pixels;
    return WhatOf<std::exception>([&] { Ico::Load(path.c_str(), pixels); }, "no exception");
}

std::string LoadHex(const std::string& path)
{
    testing::internal::CaptureStderr();
    const bool loaded = HexManager().LoadHexFile(path);
    const std::string error = testing::internal::GetCapturedStderr();
    return loaded ? "loaded" : error;
}

const SpecialFileCase cases[] = {
    {"ImageBmp", "image.bmp", LoadImage, "cannot read ", ": not a regular file"},
    {"IconBmp", "icon.bmp", LoadIconBmp, "cannot read ", ": not a regular file"},
    {"RawIcon", "icon.raw", LoadRawIcon, "cannot read ", ": not a regular file"},
    {"BmpThroughTheIconReader", "icon.bmp", LoadRawIcon, "cannot read ", ": not a regular file"},
    {"HexFile", "firmware.hex", LoadHex, "", ": not a regular file\n"},
};

class SpecialFileTest : public testing::TestWithParam<SpecialFileCase>
{
protected:
    // The reader's text for `path`; a reader still blocked after 5 s fails the test,
    // and is then released by a writer that opens and closes the FIFO.
    std::string ReadWithin(const std::string& path)
    {
        auto reading = std::async(std::launch::async, [&] { return GetParam().read(path); });
        if (reading.wait_for(5s) == std::future_status::ready)
            return reading.get();
        const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            close(writer);
        reading.wait();
        return "still blocked after 5 s";
    }

    TemporaryFolder folder{"vorduc-special-files"};
};

// Catches a FIFO with no writer holding the program in its open or read for good.
TEST_P(SpecialFileTest, AFifoIsNoRegularFile)
{
    const std::string path = (folder.Path() / GetParam().file).string();
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
    EXPECT_EQ(GetParam().prefix + path + GetParam().suffix, ReadWithin(path));
}

// Catches a folder read as an empty file instead of refused.
TEST_P(SpecialFileTest, AFolderIsNoRegularFile)
{
    const std::string path = (folder.Path() / GetParam().file).string();
    ASSERT_TRUE(fs::create_directory(path));
    EXPECT_EQ(GetParam().prefix + path + GetParam().suffix, ReadWithin(path));
}

INSTANTIATE_TEST_SUITE_P(Readers, SpecialFileTest, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<SpecialFileCase>& info) { return info.param.name; });

// Catches a missing firmware file refused without a word on what failed.
TEST(HexFileOpenTest, AMissingFileIsNamedWithTheCause)
{
    TemporaryFolder folder{"vorduc-missing-hex"};
    const std::string path = (folder.Path() / "missing.hex").string();
    EXPECT_EQ(path + ": No such file or directory\n", LoadHex(path));
}

// Catches a link to a regular file refused: only the kind of the file opened counts.
TEST(RegularFileTest, ALinkToARegularFileIsOpened)
{
    TemporaryFolder folder{"vorduc-regular-link"};
    const fs::path target = folder.Path() / "target.raw";
    ASSERT_TRUE(Ico::Save(target.c_str(), std::vector<uint8_t>(384, 7)));
    fs::create_symlink(target, folder.Path() / "link.raw");
    std::vector<uint8_t> pixels;
    Ico::Load((folder.Path() / "link.raw").c_str(), pixels);
    EXPECT_EQ(std::vector<uint8_t>(384, 7), pixels);
}

} // namespace
} // namespace Oru::Testing
