// The frame buffer over the stand-in device: screen information, captures, display and their checks.
#include "Oru/ResourcesLibrary/FrameBuffer/FrameBuffer.h"
#include "Oru/ResourcesLibrary/Image/Input.h"
#include "Oru/ResourcesLibrary/ResourcesLibraryException.h"

#include "support/ExceptionText.h"
#include "support/FakeFrameBuffer.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace Oru::ResourcesLibrary;
using namespace Oru::ResourcesLibrary::Image;
using Oru::Testing::FakeScreen;
using Oru::Testing::TemporaryFolder;
using Oru::Testing::WhatOf;
namespace Exception = Oru::Wy::Core::Exception;

namespace {

// Reads in binary so that no byte is translated; a file that cannot be opened gives an empty
// vector.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A device file of `size` bytes with a known pattern, answered as `screen`.
class FrameBufferTest : public testing::Test
{
protected:
    // 1536000 is 800 * 480 * 4, one full screen at four bytes a pixel.
    void SetUp() override { UseScreen(FakeScreen{}, 1536000); }
    void TearDown() override
    {
        // Environment variables belong to the whole process, so a setting left here would leak
        // into the next test.
        unsetenv("ORU_FAKE_FB");
        unsetenv("ORU_FAKE_FB_FAIL");
        unsetenv("FRAMEBUFFER");
    }

    void UseScreen(const FakeScreen& screen, size_t size)
    {
        setenv("ORU_FAKE_FB", screen.ToEnvironment().c_str(), 1);
        contents.resize(size);
        // 251 does not divide the 3200 bytes of a row: row 0 starts with 0 and row 1 with 188, so
        // a capture shifted by a row does not match.
        for (size_t i = 0; i < size; ++i)
            contents[i] = static_cast<uint8_t>(i % 251);
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a test opens the device.
        std::ofstream(device, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(contents.data()), static_cast<std::streamsize>(size));
    }
    std::string PathOf(const char* name) const { return (folder.Path() / name).string(); }
    std::string PreconditionOf(const std::function<void()>& action) const
    {
        // The second argument is a text that no expected message equals, so an action that raises
        // nothing fails the comparison.
        return WhatOf<Exception::PreCondition>(action, "no precondition");
    }

    // Declared before the device path, which is built from it; members are initialised in order of
    // declaration.
    TemporaryFolder folder{"oru-fb"};
    std::string device = (folder.Path() / "fb0").string();
    std::vector<uint8_t> contents;
};

TEST_F(FrameBufferTest, InfoIsBgraOfTheScreen)
{
    FrameBuffer frameBuffer(device.c_str(), O_RDWR);
    const ImageInfo info = frameBuffer.Info();
    EXPECT_EQ(info.width, 800);
    EXPECT_EQ(info.height, 480);
    EXPECT_EQ(info.format, ImageFormat::Bgra);
    // 800 pixels * 4 bytes.
    EXPECT_EQ(info.stride, 3200u);
    EXPECT_EQ(info.topDown, 1);
}

// Catches a capture that reorders, pads or drops the screen's bytes.
TEST_F(FrameBufferTest, SaveRawAndBmpHoldTheScreenBytes)
{
    FrameBuffer frameBuffer(device.c_str(), O_RDWR);
    EXPECT_TRUE(frameBuffer.Save(PathOf("shot.raw"), FileFormat::Raw));
    EXPECT_EQ(ReadAll(PathOf("shot.raw")), contents);
    // The name has no extension here and Save adds ".bmp"; the raw capture above was given its
    // full name.
    EXPECT_TRUE(frameBuffer.Save(PathOf("shot"), FileFormat::Bmp));
    const std::vector<uint8_t> bmp = ReadAll(PathOf("shot.bmp"));
    // The 54 bytes are the 14-byte file header and the 40-byte information header of a BMP.
    ASSERT_EQ(bmp.size(), 54u + contents.size());
    EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 54, bmp.end()), contents);
}

TEST_F(FrameBufferTest, SavePngAddsTheExtension)
{
    FrameBuffer frameBuffer(device.c_str(), O_RDWR);
    EXPECT_TRUE(frameBuffer.Save(PathOf("screen"), FileFormat::Png));
    // Loading the file back proves that it is a readable image under the completed name; only its
    // dimensions are compared, not its pixels.
    const MutableImage image = Input::Create(PathOf("screen.png").c_str())->Load(PathOf("screen.png"));
    EXPECT_EQ(image.Info().width, 800);
    EXPECT_EQ(image.Info().height, 480);
}

TEST_F(FrameBufferTest, CompressEncodesTheScreen)
{
    FrameBuffer frameBuffer(device.c_str(), O_RDWR);
    EXPECT_EQ(frameBuffer.Compress(FileFormat::Raw), contents);
    // Compress answers BMP with an empty result instead of raising, although Save can write that
    // format.
    EXPECT_TRUE(frameBuffer.Compress(FileFormat::Bmp).empty());
    const std::vector<uint8_t> png = frameBuffer.Compress(FileFormat::Png);
    ASSERT_GT(png.size(), 4u);
    // Byte 0 of a PNG signature is 0x89, and the letters "PNG" follow from byte 1.
    EXPECT_EQ(png[1], 'P');
}

struct GeometryCase
{
    const char* name;
    FakeScreen screen;
    size_t size;
    const char* message;
};

// Catches captures that read rows at the wrong length or past the mapped memory.
class FrameBufferGeometryTest : public FrameBufferTest, public testing::WithParamInterface<GeometryCase>
{
};

TEST_P(FrameBufferGeometryTest, SaveAndCompressRefuse)
{
    // Replaces the default screen and device file from SetUp before the frame buffer is opened.
    UseScreen(GetParam().screen, GetParam().size);
    FrameBuffer frameBuffer(device.c_str(), O_RDWR);
    EXPECT_EQ(PreconditionOf([&] { frameBuffer.Save(PathOf("x.raw"), FileFormat::Raw); }), GetParam().message);
    EXPECT_EQ(PreconditionOf([&] { frameBuffer.Compress(FileFormat::Raw); }), GetParam().message);
    // The geometry is checked before the output is created, so a refused capture leaves no file
    // behind.
    EXPECT_FALSE(std::filesystem::exists(PathOf("x.raw")));
}

// The image expects 800 * 4 = 3200 bytes a row. 3328 is 128 too long and 1600 is half, so both
// fail on the stride. The last case has the right stride but 3200 * 479 = 1532800 bytes, one row
// short of the 1536000 needed.
INSTANTIATE_TEST_SUITE_P(
    Screens, FrameBufferGeometryTest,
    testing::Values(GeometryCase{"LongerLines", FakeScreen{800, 480, 32, 3328}, 3328 * 480, "PreCondition stride == info.Stride()"},
                    GeometryCase{"SixteenBits", FakeScreen{800, 480, 16, 1600}, 1600 * 480, "PreCondition stride == info.Stride()"},
                    GeometryCase{"SmallMemory", FakeScreen{800, 480, 32, 3200}, 3200 * 479, "PreCondition size <= capacity"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameBufferTest, SixteenBitsInfoStillReportsBgra)
{
    UseScreen(FakeScreen{800, 480, 16, 1600}, 1600 * 480);
    FrameBuffer frameBuffer(device.c_str(), O_RDWR);
    EXPECT_EQ(frameBuffer.Info().format, ImageFormat::Bgra);
    // Info derives 3200 from the width and four bytes a pixel, not from the device's 1600. That
    // difference is what makes Save and Compress refuse such a screen.
    EXPECT_EQ(frameBuffer.Info().stride, 3200u);
}

struct IoctlCase
{
    const char* request;
    const char* message;
};

// Catches a failed ioctl that ends the process instead of raising.
class FrameBufferIoctlTest : public FrameBufferTest, public testing::WithParamInterface<IoctlCase>
{
};

TEST_P(FrameBufferIoctlTest, FailureRaises)
{
    // Names the one request that fails. Info, Save and Compress each raise for either name, so all
    // three depend on both requests.
    setenv("ORU_FAKE_FB_FAIL", GetParam().request, 1);
    FrameBuffer frameBuffer(device.c_str(), O_RDWR);
    const auto what = [&](const std::function<void()>& action) {
        return WhatOf<ResourcesLibraryException>(action, "no error");
    };
    EXPECT_EQ(what([&] { frameBuffer.Info(); }), GetParam().message);
    EXPECT_EQ(what([&] { frameBuffer.Save(PathOf("x.raw"), FileFormat::Raw); }), GetParam().message);
    EXPECT_EQ(what([&] { frameBuffer.Compress(FileFormat::Raw); }), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Requests, FrameBufferIoctlTest,
                         testing::Values(IoctlCase{"FBIOGET_VSCREENINFO", "ioctl FBIOGET_VSCREENINFO: Invalid argument"},
                                         IoctlCase{"FBIOGET_FSCREENINFO", "ioctl FBIOGET_FSCREENINFO: Invalid argument"}),
                         [](const auto& info) { return std::string(info.param.request); });

TEST_F(FrameBufferTest, NoWriterFailsBeforeTheDeviceIsTouched)
{
    // Constructing on a missing path does not raise; the failure waits for the first operation.
    FrameBuffer closed(PathOf("missing").c_str(), O_RDWR);
    // The message is about the output and not the failed open, which shows that the writer is
    // looked up first.
    EXPECT_EQ(PreconditionOf([&] { closed.Save(PathOf("x"), FileFormat::Mono); }), "PreCondition output");
    EXPECT_EQ(PreconditionOf([&] { closed.Save(PathOf("x"), FileFormat::None); }), "PreCondition output");
    EXPECT_EQ(PreconditionOf([&] { closed.Compress(FileFormat::Pbm); }), "PreCondition output");
}

// A device that did not open: every operation raises the open's cause, not
// the "Bad file descriptor" of the screen request on -1 that would follow.
TEST_F(FrameBufferTest, MissingDeviceRaisesTheOpenFailure)
{
    // Nothing creates the file, so the descriptor is invalid and the cause has to be kept from the
    // constructor until an operation raises it.
    FrameBuffer missing(PathOf("missing").c_str(), O_RDWR);
    const std::string expected = "open " + PathOf("missing") + ": No such file or directory";
    const auto what = [&](const std::function<void()>& action) {
        return WhatOf<ResourcesLibraryException>(action, "no error");
    };
    EXPECT_EQ(what([&] { missing.Info(); }), expected);
    EXPECT_EQ(what([&] { missing.Save(PathOf("x.raw"), FileFormat::Raw); }), expected);
    EXPECT_EQ(what([&] { missing.Compress(FileFormat::Raw); }), expected);
    std::vector<uint8_t> picture(1536000);
    EXPECT_EQ(what([&] { missing.Display(ImageInfo(ImageFormat::Bgra), picture.data()); }), expected);
    // The failed Save must not leave an empty output file.
    EXPECT_FALSE(std::filesystem::exists(PathOf("x.raw")));
}

TEST_F(FrameBufferTest, DisplayCopiesOntoTheScreen)
{
    FrameBuffer frameBuffer(device.c_str(), O_RDWR);
    const ImageInfo info = frameBuffer.Info();
    // One repeated value replaces the 251-step pattern, so any byte that was not copied shows up.
    std::vector<uint8_t> picture(info.GetSize(), 0x7E);
    frameBuffer.Display(info, picture.data());
    // Read while the frame buffer is still open: the picture has to be in the file when Display
    // returns, not only after closing.
    EXPECT_EQ(ReadAll(device), picture);

    ImageInfo shorter = info;
    // A picture one row shorter would fit into the memory but is still refused: the dimensions
    // must match the screen exactly.
    shorter.height = 479;
    EXPECT_EQ(PreconditionOf([&] { frameBuffer.Display(shorter, picture.data()); }),
              "PreCondition info.HasDimensions(width, height)");
}

TEST_F(FrameBufferTest, DisplayOfAFileLoadsItByExtension)
{
    // A raw file has no header to give its dimensions, so it holds exactly one screen of 800 * 480
    // * 4 bytes.
    std::vector<uint8_t> raw(1536000);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<uint8_t>(i % 13);
    std::ofstream(PathOf("picture.raw"), std::ios::binary)
        .write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
    FrameBuffer frameBuffer(device.c_str(), O_RDWR);
    frameBuffer.Display(PathOf("picture.raw"));
    EXPECT_EQ(ReadAll(device), raw);
    // This file does not exist, yet the message is about the missing reader: the extension is
    // judged before the file is opened.
    EXPECT_EQ(PreconditionOf([&] { frameBuffer.Display(PathOf("picture.pbm")); }), "PreCondition input");
}

TEST_F(FrameBufferTest, NullPathOpensTheFramebufferVariable)
{
    setenv("FRAMEBUFFER", device.c_str(), 1);
    // A null path makes the constructor take the device from the FRAMEBUFFER variable.
    FrameBuffer frameBuffer(nullptr, O_RDWR);
    EXPECT_EQ(frameBuffer.Info().width, 800);
    // The plain function reports a failed open as -1 and does not raise.
    EXPECT_EQ(openFB(PathOf("missing").c_str(), O_RDONLY), -1);
}

TEST_F(FrameBufferTest, PrintersWriteTheScreenInformation)
{
    const int fd = openFB(device.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    fb_var_screeninfo var{};
    fb_fix_screeninfo fix{};
    getVarScreenInfo(fd, &var);
    getFixScreenInfo(fd, &fix);
    // openFB returns a bare descriptor that the caller has to close. The structures are already
    // filled, so printing no longer needs the device.
    closeFB(fd);
    std::ostringstream text;
    PrintInfo(text, var);
    // Blue sits at bit 0 and red at bit 16, which in little-endian memory puts blue first, in line
    // with the Bgra format.
    EXPECT_EQ(text.str(), "mode:0 800x480 32bpp offset:0,0 0x0 colorspace\nred: 16 8bits\ngreen: 8 8bits\nblue: 0 8bits");
    text.str("");
    PrintInfo(text, fix);
    EXPECT_EQ(text.str(), "id:'fake fb' type:0 0x0 1536000 bytes stride:3200\nphysical:0x0 0 bytes visual:0x2 accel:0x0 caps:0x0");
    text.str("");
    // The printers write some fields in hexadecimal. If they left the stream that way, 10 would
    // come out as "a".
    text << 10;
    EXPECT_EQ(text.str(), "10");
}

} // namespace
