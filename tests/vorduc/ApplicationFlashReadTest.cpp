// Reading, erasing and checking the flash of in-process modules, and its icon directory.
#include "FlashApplication.h"

#include "vorduc/Crc.h"
#include "vorduc/IconInfo.h"
#include "vorduc/Trace.h"

#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Oru::Testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Bytes = std::vector<uint8_t>;

// Local time is UTC, the working directory a folder of its own; the switches are put back.
class ApplicationFlashReadTest : public ::testing::Test, public CapturedStreams
{
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
        _cwd = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        app._outputDirectory = folder.Path().string();
    }
    void TearDown() override
    {
        std::filesystem::current_path(_cwd);
        unsetenv("TZ");
        tzset();
        verbose = false;
        debug = false;
    }

    static std::string Text(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path File(const std::string& name) const { return folder.Path() / name; }

    static void Put(FakeModuleUsb& usb, std::size_t sector, const uint8_t* data, std::size_t size)
    {
        std::copy(data, data + size, usb.flash.begin() + static_cast<long>(sector * 4096));
    }

    TemporaryFolder folder{"vorduc-flash-read"};
    FlashApplication modules;
    DevireController::Vorduc::Application& app = modules.application;

private:
    std::filesystem::path _cwd;
};

std::vector<Bytes> Of(const std::vector<Bytes>& sent, uint8_t command, uint8_t sub)
{
    std::vector<Bytes> found;
    for (const Bytes& packet : sent)
        if (packet.size() >= 2 && packet[0] == command && packet[1] == sub)
            found.push_back(packet);
    return found;
}

// Catches a dump of the wrong sector, a short file, or a failed read written as a file.
TEST_F(ApplicationFlashReadTest, SectorDumps)
{
    FakeModuleUsb& usb = modules.Add();
    for (std::size_t i = 0; i < 4096; ++i)
        usb.flash[5 * 4096 + i] = static_cast<uint8_t>(i * 7);
    usb.unreadableSectors = {7};
    Capture([&] { app.ReadFlash(modules.ModuleAt(0), 5, 7); });
    const std::string five = Text(File("sector-5.bin"));
    ASSERT_EQ(4096u, five.size());
    EXPECT_TRUE(std::equal(five.begin(), five.end(), usb.flash.begin() + 5 * 4096,
                           [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
    EXPECT_EQ(std::string(4096, '\xFF'), Text(File("sector-6.bin")));
    EXPECT_FALSE(std::filesystem::exists(File("sector-7.bin")));
    EXPECT_EQ("Error at sector 7\n", err);
    EXPECT_THAT(out, HasSubstr(" Reading flash 5->7\n"));
    EXPECT_THAT(out, HasSubstr("read 3 sectors.\n"));
}

// Catches a 16-bit loop that never passes the last sector.
TEST_F(ApplicationFlashReadTest, TheLastSectorNumberEndsTheLoops)
{
    FakeModuleUsb& usb = modules.Add();
    Capture([&] { app.ReadFlash(modules.ModuleAt(0), 65535, 65535); });
    EXPECT_THAT(out, HasSubstr("read 1 sectors.\n"));
    usb.ClearSent();
    Capture([&] { app.CrcFlash(modules.ModuleAt(0), 65534, 65535); });
    EXPECT_EQ(2u, Of(usb.Sent(), 5, 2).size());
}

// Catches a screen read that steps one sector after a failure, or a picture of the wrong size.
TEST_F(ApplicationFlashReadTest, ScreensAreReadTwoSectorsApart)
{
    FakeModuleUsb& usb = modules.Add();
    for (int screen = 0; screen < 4; ++screen)
        Put(usb, 247 + 2 * screen, GetScreenData(screen), 8192);
    Capture([&] { app.ReadScreens(modules.ModuleAt(0), 1, 246); });
    for (int sector : {247, 249, 251, 253})
        EXPECT_EQ(118u + 8192, Text(File("sector-" + std::to_string(sector) + ".bmp")).size()) << sector;
    EXPECT_THAT(out, HasSubstr(" Reading screens from flash 247->254\n"));
    EXPECT_THAT(out, HasSubstr("read 8 sectors.\n"));
    // The picture is the screen, bottom row first behind the header.
    const std::string bmp = Text(File("sector-251.bmp"));
    EXPECT_EQ(0, std::memcmp(bmp.data() + 118, GetScreenData(2) + 63 * 128, 128));

    std::filesystem::remove(File("sector-247.bmp"));
    std::filesystem::remove(File("sector-249.bmp"));
    usb.unreadableSectors = {247};
    Capture([&] { app.ReadScreens(modules.ModuleAt(0), 247, 254); });
    EXPECT_THAT(err, HasSubstr("\nError at sector 247\n"));
    EXPECT_FALSE(std::filesystem::exists(File("sector-247.bmp")));
    EXPECT_FALSE(std::filesystem::exists(File("sector-248.bmp")));
    EXPECT_TRUE(std::filesystem::exists(File("sector-249.bmp")));
    EXPECT_THAT(out, HasSubstr("read 8 sectors.\n"));
}

// Catches icons read in the writer's packing, a wrong comparison index, or extra block reads.
TEST_F(ApplicationFlashReadTest, IconsAreReadOnePerSector)
{
    FakeModuleUsb& usb = modules.Add();
    for (int icon = 0; icon < 217; ++icon)
        Put(usb, 2 + icon, GetIconData(icon), 384);
    // Icon 5's sector holds another picture.
    Put(usb, 7, GetIconData(100), 384);
    app._exportFormat = 4;
    // The file names are the directory and the name, without a separator between them.
    app._outputDirectory += "/";
    Capture([&] { app.ReadFlashIcons(modules.ModuleAt(0), 1, 246); });

    const std::vector<Bytes> reads = Of(usb.Sent(), 5, 3);
    EXPECT_EQ(217u * 7, reads.size());
    EXPECT_EQ((Bytes{5, 3, 5, 2, 0, 0, 0, 60}), reads.front());
    EXPECT_EQ((Bytes{5, 3, 5, 218, 0, 104, 1, 24}), reads.back());
    for (int icon : {0, 100, 216}) {
        const std::string file = Text(File("icon-" + std::to_string(icon) + ".ico"));
        EXPECT_EQ(std::string(GetIconData(icon), GetIconData(icon) + 384), file) << icon;
    }
    EXPECT_EQ(std::string(GetIconData(100), GetIconData(100) + 384), Text(File("icon-5.ico")));
    std::ostringstream expected;
    expected << "\n7:0 TOP_Selected crc= 0x" << std::hex << GetIconInfo(100).crc << " expected "
             << GetIconInfo(5) << '\n';
    EXPECT_EQ(expected.str(), err);
    EXPECT_THAT(out, HasSubstr(" Reading oled from flash 2->218\n"));
    EXPECT_THAT(out, HasSubstr("read 217 icons, 217 sectors.\n"));

    usb.unreadableSectors = {3};
    Capture([&] { app.ReadFlashIcons(modules.ModuleAt(0), 2, 4); });
    EXPECT_EQ("\nError at sector 3:0\n", err);
    EXPECT_THAT(out, HasSubstr("read 3 icons, 3 sectors.\n"));
}

// Catches an erase before the display switch, a range not refused, or a count byte that wraps.
TEST_F(ApplicationFlashReadTest, EraseSwitchesTheDisplayAndSplitsLongRanges)
{
    FakeModuleUsb& usb = modules.Add();
    FakeModuleUsb& jog = modules.Add(4);
    try {
        Capture([&] { app.EraseFlash(10, 9, true); });
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("last 9 must be greater than sector 10", e.what());
    }
    const std::vector<Bytes> sent = usb.Sent();
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ((Bytes{1, 0, 1, 0}), sent[2]);
    EXPECT_EQ(0, jog.SendCount());

    usb.ClearSent();
    Capture([&] { app.EraseFlash(1, 600, false); });
    EXPECT_EQ((std::vector<Bytes>{{5, 1, 3, 1, 0, 255}, {5, 1, 3, 0, 1, 255}, {5, 1, 3, 255, 1, 90}}),
              Of(usb.Sent(), 5, 1));
    EXPECT_THAT(out, HasSubstr(" erasing flash 1 600\n"));
    EXPECT_THAT(out, HasSubstr("done\n"));
    EXPECT_EQ(0, jog.SendCount());
}

// Catches a verification that passes a sector that is not erased, or the wrong closing line.
TEST_F(ApplicationFlashReadTest, EraseVerification)
{
    FakeModuleUsb& usb = modules.Add();
    usb.flash[3 * 4096] = 0;
    Capture([&] { app.EraseSkivel(modules.ModuleAt(0), 2, 4, true); });
    EXPECT_EQ(3u, Of(usb.Sent(), 5, 2).size());
    EXPECT_THAT(out, HasSubstr(" verifying flash 2 4\n"));
    EXPECT_THAT(out, HasSubstr("  C_TBar-TopLeft extern done\n"));

    // A module that keeps its bytes: the check ends at the first sector.
    usb.modelFlash = false;
    usb.ClearSent();
    verbose = true;
    Capture([&] { app.EraseSkivel(modules.ModuleAt(0), 2, 4, true); });
    EXPECT_EQ(1u, Of(usb.Sent(), 5, 2).size());
    EXPECT_THAT(out, HasSubstr(" erase failed at sector 2 crc=1234 expected crc=6000\n"));
    EXPECT_THAT(out, HasSubstr(" errors while erasing flash; contact support (vorduc /validateFlash).\n"));
}

// Catches a CRC check against the writer's packing, a missed screen comparison or a heading-only run.
TEST_F(ApplicationFlashReadTest, CrcCheck)
{
    FakeModuleUsb& usb = modules.Add();
    for (int icon = 0; icon < 217; ++icon)
        Put(usb, 2 + icon, GetIconData(icon), 384);
    for (int screen = 0; screen < 4; ++screen)
        Put(usb, 247 + 2 * screen, GetScreenData(screen), 8192);
    usb.flash[251 * 4096 + 10] ^= 0x11;
    Capture([&] { app.CrcFlash(modules.ModuleAt(0), 1, 254); });
    std::ostringstream invalid;
    invalid << "invalid crc at sector 251 0x" << std::hex << crc_continouscalc(0, usb.flash.data() + 251 * 4096, 4096)
            << " expected 0x" << GetCrc(251) << '\n';
    EXPECT_THAT(out, HasSubstr(invalid.str()));
    EXPECT_EQ(out.find("invalid crc"), out.rfind("invalid crc")) << out;
    EXPECT_THAT(out, HasSubstr("<> offset 10 is "));

    Capture([&] { app.CrcFlash(modules.ModuleAt(0), 9, 8); });
    EXPECT_THAT(out, HasSubstr(" reading crc flash 9->8\n\n"));
}

// Catches an end record that is not recognised, a record compared with the wrong built-in one,
// or an erased record compared past the built-in table.
TEST_F(ApplicationFlashReadTest, IconDirectory)
{
    FakeModuleUsb& usb = modules.Add();
    Capture([&] { app.ShowFlashIcons(false); });
    EXPECT_EQ(std::string(1200, '\xFF'), Text(File("dir-read.bin")));
    EXPECT_EQ(101, std::count(out.begin(), out.end(), '\n'));
    EXPECT_THAT(out, HasSubstr(" 99 0xffff "));
    EXPECT_THAT(out, Not(HasSubstr("expected")));

    Capture([&] { app.WriteIconDirectory(); });
    EXPECT_EQ(217u * 12, Text(File("dir-write.bin")).size());
    EXPECT_EQ(0, std::memcmp(usb.flash.data() + 246 * 4096, &GetIconInfo(0), 217 * 12));
    EXPECT_EQ("", err);

    IconInfo changed[3] = {GetIconInfo(0), GetIconInfo(1), {255, 0, 0, 0, 255, 0}};
    changed[1].crc ^= 1;
    changed[1].type = 0;
    Capture([&] { app.WriteIconDirectory(changed, 3); });
    Capture([&] { app.ShowFlashIcons(false); });
    std::ostringstream expected;
    expected << "  0 " << changed[0] << "\nwrong crc    1 " << changed[1] << "\nexpected " << GetIconInfo(1) << '\n';
    EXPECT_THAT(out, HasSubstr(expected.str()));
    EXPECT_THAT(out, Not(HasSubstr("  2 ")));
    std::vector<IconInfo> records;
    Capture([&] { records = app.ReadIconDirectory(modules.ModuleAt(0)); });
    EXPECT_EQ(2u, records.size());
}

} // namespace
} // namespace Oru::Testing
