// Writing the icon and screen sets into the flash of in-process modules, their exports and source tables.
#include "FlashApplication.h"

#include "vorduc/Bmp.h"
#include "vorduc/Crc.h"
#include "vorduc/ExportImageDataC.h"
#include "vorduc/FadeBorder.h"
#include "vorduc/IconInfo.h"
#include "vorduc/Trace.h"

#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <utime.h>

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
class ApplicationFlashTest : public ::testing::Test, public CapturedStreams
{
protected:
    // Remembers the caller's TZ before replacing it, and needs tzset so that the new zone takes
    // effect. UTC makes the expected times fixed: record time 0x5a868fd0 prints as 2018-02-16
    // 08:01:20. The working directory sits one level below the folder, so a relative path such as
    // ../icons/ lands on what Dir("icons") creates.
    void SetUp() override
    {
        const char* tz = getenv("TZ");
        _hadTz = tz != nullptr;
        if (_hadTz)
            _tz = tz;
        setenv("TZ", "UTC", 1);
        tzset();
        _cwd = std::filesystem::current_path();
        std::filesystem::create_directories(folder.Path() / "work");
        std::filesystem::current_path(folder.Path() / "work");
    }
    // Undoes everything process-wide, since later tests in the same program would inherit it. An
    // unset TZ is removed again rather than set to an empty string, which is a different setting.
    void TearDown() override
    {
        std::filesystem::current_path(_cwd);
        if (_hadTz)
            setenv("TZ", _tz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        fadeBorder = false;
        verbose = false;
        debug = false;
    }

    // Ends the path with a slash because file names are appended to the directory as plain text,
    // with no separator added.
    std::string Dir(const std::string& name)
    {
        std::filesystem::create_directories(folder.Path() / name);
        return (folder.Path() / name).string() + "/";
    }

    static std::string Text(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // An icon is 48 x 16 pixels of 4 bits, so 48 * 16 / 2 = 384 bytes.
    static Bytes Icon(int type)
    {
        const uint8_t* data = GetIconData(type);
        return Bytes(data, data + 384);
    }

    // Copies from the flat flash image, so a size above 4096 runs on into the next sector; the
    // 8192-byte screens are compared that way. The range must stay inside the image, as nothing
    // checks it.
    static Bytes At(const FakeModuleUsb& usb, std::size_t sector, std::size_t offset, std::size_t size)
    {
        const auto begin = usb.flash.begin() + static_cast<long>(sector * 4096 + offset);
        return Bytes(begin, begin + static_cast<long>(size));
    }

    TemporaryFolder folder{"vorduc-flash-write"};
    FlashApplication modules;
    DevireController::Vorduc::Application& app = modules.application;

private:
    std::filesystem::path _cwd;
    bool _hadTz = false;
    std::string _tz;
};

// Adds the comparison result as 0 or 1. The size test must come first: a packet shorter than two
// bytes has no sub-command to look at.
int Count(const std::vector<Bytes>& sent, uint8_t command, uint8_t sub)
{
    int n = 0;
    for (const Bytes& packet : sent)
        n += packet.size() >= 2 && packet[0] == command && packet[1] == sub;
    return n;
}

// Catches a wrong packing, a missed erase or check, a wrong sector-1 block or extra block writes.
TEST_F(ApplicationFlashTest, TheBuiltInIconSetGoesTenPerSectorAfterTheCheckedErase)
{
    FakeModuleUsb& usb = modules.Add();
    Capture([&] { app.WriteDefaultIcons(true, 1, 246); });

    const std::vector<Bytes> sent = usb.Sent();
    // Stops the test before the fixed indexes 0 to 2 below could read past the end of a short
    // list.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ((Bytes{1, 7, 2, 0}), sent[0]);
    // 0x28 is 40, the number of bytes that follow: 20 pairs of two.
    Bytes icons{1, 5, 0x28};
    for (int i = 0; i < 20; ++i)
        icons.insert(icons.end(), {0x87, 0x09});
    EXPECT_EQ(icons, sent[1]);
    EXPECT_EQ((Bytes{1, 0, 1, 0}), sent[2]);

    // A single erase covers the whole set: first sector 2 as low and high byte, then a count of
    // 23, which makes sectors 2 to 24. The loop below expects exactly one CRC request for each of
    // these.
    EXPECT_EQ(1, Count(sent, 5, 1));
    EXPECT_EQ(1, std::count(sent.begin(), sent.end(), Bytes{5, 1, 3, 2, 0, 23}));
    EXPECT_EQ(23, Count(sent, 5, 2));
    for (uint8_t sector = 2; sector <= 24; ++sector)
        EXPECT_EQ(1, std::count(sent.begin(), sent.end(), Bytes{5, 2, 2, sector, 0})) << int(sector);
    // The block addressed to sector 1 is all zeros behind its header and is padded to the full
    // 64-byte packet; 0x3D is 61, the bytes after the first three.
    Bytes block{5, 0, 0x3D, 1, 0, 0, 0};
    block.resize(64, 0);
    EXPECT_EQ(1, std::count(sent.begin(), sent.end(), block));
    EXPECT_EQ(1 + 217 * 7, Count(sent, 5, 0));
    // Accounts for every packet: 3 display commands, 1 erase, 23 checks, 1 block for sector 1 and
    // 217 * 7 = 1519 icon blocks, 1547 together. An additional packet of any kind fails here even
    // if the counts above hold.
    EXPECT_EQ(sent.size(), 3u + 1 + 23 + 1 + 217 * 7);

    // Ten icons take 3840 of a sector's 4096 bytes, and no icon crosses a sector border. Icon 216
    // lies in sector 2 + 21 = 23 at offset 6 * 384 = 2304, the place named in the output checked
    // below.
    for (int type = 0; type < 217; ++type)
        EXPECT_EQ(Icon(type), At(usb, 2 + type / 10, type % 10 * 384, 384)) << type;
    // Sector 23 holds only icons 210 to 216, so everything behind the seventh must still read as
    // erased.
    EXPECT_EQ(Bytes(4096 - 7 * 384, 0xFF), At(usb, 23, 7 * 384, 4096 - 7 * 384));

    EXPECT_THAT(out, HasSubstr("Read embedded icons \n"));
    EXPECT_THAT(out, HasSubstr(" 2:0 2018-02-16 08:01:20 empty\n"));
    EXPECT_THAT(out, HasSubstr(" 3:0 2018-02-16 08:01:20 A_top\n"));
    EXPECT_THAT(out, HasSubstr("23:2304 2018-02-16 08:01:20 CAM_L_Selected\n"));
    EXPECT_THAT(out, HasSubstr("write 217 icons 22 sectors.\n"));
    EXPECT_THAT(out, Not(HasSubstr("FLASHING ERROR")));
    EXPECT_THAT(out, HasSubstr("done\n"));
    EXPECT_EQ("", err);
}

// Catches a range that is not cut at the icon area's end, or a first sector that is not refused.
TEST_F(ApplicationFlashTest, TheIconSetStopsAtTheIconAreaEnd)
{
    FakeModuleUsb& usb = modules.Add();
    // Ten icons fill sector 243 and just one more goes to 244, although the range given runs to
    // 246.
    Capture([&] { app.WriteDefaultIcons(false, 243, 246); });
    for (int type = 0; type < 10; ++type)
        EXPECT_EQ(Icon(type), At(usb, 243, type * 384, 384)) << type;
    EXPECT_EQ(Icon(10), At(usb, 244, 0, 384));
    EXPECT_EQ(Bytes(384, 0xFF), At(usb, 244, 384, 384));
    EXPECT_THAT(out, HasSubstr("244:0 2018-02-16 08:01:20 A_top\n"));
    EXPECT_THAT(out, HasSubstr("write 11 icons 2 sectors.\n"));

    // Clearing the record first lets the zero count below prove that the refusal comes before any
    // packet, even with the erase asked for.
    usb.ClearSent();
    try {
        app.WriteDefaultIcons(true, 244, 246);
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ("sector must be < 244", e.what());
    }
    EXPECT_EQ(0, usb.SendCount());
}

// Catches a CRC taken before the frame, or a record or table entry that misses it.
TEST_F(ApplicationFlashTest, TheFrameIsInTheCrcOfTheRecordAndTheEntry)
{
    // No module is added: with writing to the device off, the record, the table entry and the
    // exported source are still produced.
    fadeBorder = true;
    app._writeToDevice = false;
    app._exportFormat = 32;
    app._outputDirectory = Dir("o");
    std::ostringstream data;
    std::ostringstream info;
    IconInfo record{};
    Capture([&] { record = app.Write(IconType::empty, 2, 0, data, info); });

    Bytes framed = Icon(0);
    FadeBorder(IconType::empty, framed);
    const uint16_t crc = crc_continouscalc(0, framed.data(), 384);
    // Without this the test would prove nothing: if the frame left the CRC unchanged, a CRC taken
    // too early would look right.
    ASSERT_NE(GetIconInfo(0).crc, crc);
    EXPECT_EQ(48, record.width);
    EXPECT_EQ(16, record.height);
    EXPECT_EQ(4, record.bits);
    EXPECT_EQ(0, record.type);
    EXPECT_EQ(crc, record.crc);
    EXPECT_EQ(0x5a868fd0u, record.time);
    // The table entry must repeat the record's values as a C initializer, with the CRC padded to
    // four hex digits. The pixels go to empty.c, and the data stream gets only the include line
    // for it.
    char entry[80];
    std::snprintf(entry, sizeof entry, "    { 48, 16, 4, 0, 0x%04x, 0x5a868fd0},  // empty\n", crc);
    EXPECT_EQ(entry, info.str());
    EXPECT_EQ("#include \"empty.c\"\n", data.str());
    std::ostringstream source;
    DevireController::Vorduc::ExportImage::DataC::Write(source, framed, 48, 16, 24);
    EXPECT_EQ(source.str(), Text(app._outputDirectory + "empty.c"));
    EXPECT_EQ(" 2:0 2018-02-16 08:01:20 empty\n", out);
}

// Catches a screen number that follows the sector instead of counting from the range's start.
TEST_F(ApplicationFlashTest, ScreensFromTheRangeStartAreNumberedFromZero)
{
    FakeModuleUsb& usb = modules.Add();
    // Each screen takes two sectors, so 249 to 254 holds screens 0, 1 and 2 at 249, 251 and 253.
    // Sector 247 lies before the range and must stay erased.
    Capture([&] { app.WriteDefaultScreens(false, 249, 254); });
    for (int screen = 0; screen < 3; ++screen) {
        const uint8_t* data = GetScreenData(screen);
        EXPECT_EQ(Bytes(data, data + 8192), At(usb, 249 + 2 * screen, 0, 8192)) << screen;
    }
    EXPECT_EQ(Bytes(8192, 0xFF), At(usb, 247, 0, 8192));
    EXPECT_EQ(3 * 149, Count(usb.Sent(), 5, 0));
    EXPECT_THAT(out, HasSubstr("Read embedded screens \n"));
    EXPECT_THAT(out, HasSubstr("251 2018-02-16 08:01:20 screen1 256x64 4 Size=8192 bytes 0x6000\n"));
    EXPECT_THAT(out, HasSubstr("249 2018-02-16 08:01:20 screen0 256x64 4 Size=8192 bytes 0x0\n"));
    EXPECT_THAT(out, HasSubstr("write 6 screen sectors.\n"));
}

// Catches the second source format appending to the first, or formats written out of order.
TEST_F(ApplicationFlashTest, ExportFormatsWriteTheirFiles)
{
    app._outputDirectory = Dir("o");
    app._exportFormat = 16 | 32 | 2 | 4 | 1 | 8;
    const Bytes icon = Icon(100);
    app.ExportIcon("x", icon);
    std::ostringstream source;
    DevireController::Vorduc::ExportImage::DataC::Write(source, icon, 48, 16, 24);
    // Comparing the whole text, not a part of it, is what exposes a second source format appended
    // to the first.
    EXPECT_EQ(source.str(), Text(app._outputDirectory + "x.c"));
    EXPECT_EQ(std::string(icon.begin(), icon.end()), Text(app._outputDirectory + "x.ico"));
    EXPECT_EQ(std::string(icon.begin(), icon.end()), Text(app._outputDirectory + "x.raw"));
    // A 4-bit BMP has 118 bytes before its pixels: 14 for the file header, 40 for the info header
    // and 16 palette entries of 4 bytes.
    EXPECT_EQ(118u + 384, Text(app._outputDirectory + "x.bmp").size());
    // 16 rows of 48 characters, each with a line end: 784 bytes.
    EXPECT_EQ(16u * 49, Text(app._outputDirectory + "x.ico.txt").size());

    // The text picture checks the size first: no later format is written.
    try {
        app.ExportIcon("short", Bytes(10, 0));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("wrong ico size 10", e.what());
    }
    EXPECT_FALSE(std::filesystem::exists(app._outputDirectory + "short.c"));
    EXPECT_FALSE(std::filesystem::exists(app._outputDirectory + "short.ico"));
}

// Catches a missing file that stops the loop or is written as zeros, a FIFO in a file's place
// waited on for good, and a short raw file taken as an icon.
TEST_F(ApplicationFlashTest, AMissingIconFileLeavesItsPlaceEmpty)
{
    FakeModuleUsb& usb = modules.Add();
    const std::string in = Dir("in");
    const std::string fifo = in + IconTypeHelper::ToString(static_cast<IconType>(5)) + ".bmp";
    // Opening a FIFO for reading normally blocks until a writer appears, and this one never gets a
    // writer. The loader has to notice the file type instead of waiting.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    for (int type = 0; type <= 10; ++type) {
        if (type == 3 || type == 5)
            continue;
        const std::string path = in + IconTypeHelper::ToString(static_cast<IconType>(type)) + ".bmp";
        ASSERT_TRUE(DevireController::Vorduc::Bmp::Save(path.c_str(), Icon(type), 48, 16, 4));
        // Gives each file its own modification time, so the printed time shows which file was
        // used: type 1 is one second after 06:24:00.
        const utimbuf times{0x5a000000, 0x5a000000 + type};
        utime(path.c_str(), &times);
    }
    app._useBuiltInImages = false;
    app._inputDirectory = in;
    // The last sector given, 1, lies below the first, yet the same eleven icons are written as for
    // 243 to 246.
    Capture([&] { app.WriteDefaultIcons(false, 243, 1); });
    EXPECT_EQ("cannot read " + in + "WHITE.bmp\ncannot read " + fifo + ": not a regular file\n", err);
    EXPECT_EQ(Bytes(384, 0xFF), At(usb, 243, 3 * 384, 384));
    EXPECT_EQ(Bytes(384, 0xFF), At(usb, 243, 5 * 384, 384));
    for (int type : {0, 1, 2, 4, 9})
        EXPECT_EQ(Icon(type), At(usb, 243, type * 384, 384)) << type;
    // Places follow the icon's number, not the count of files found; otherwise the two gaps would
    // pull icon 10 back into sector 243.
    EXPECT_EQ(Icon(10), At(usb, 244, 0, 384));
    EXPECT_THAT(out, HasSubstr("Read icon .bmp files " + in + "\n"));
    EXPECT_THAT(out, HasSubstr("243:384 2017-11-06 06:24:01 empty_Selected\n"));
    // Eleven includes the places of the two unreadable icons, as only nine files were there.
    EXPECT_THAT(out, HasSubstr("write 11 icons 2 sectors.\n"));

    // A raw file of fewer than 384 bytes is no icon.
    std::ofstream(in + "empty.raw", std::ios::binary) << std::string(100, 'x');
    app._inputExtension = ".raw";
    // Starts from ones so that the zero width checked below has to come from the returned record.
    IconInfo record{1, 1, 1, 1, 1, 1};
    usb.ClearSent();
    Capture([&] { record = app.Write(IconType::empty, 5, 0); });
    EXPECT_EQ("cannot read " + in + "empty.raw\n", err);
    EXPECT_EQ(0, record.width);
    EXPECT_EQ(0, usb.SendCount());
}

// Catches a default directory or trace switch that leaks out of a set operation.
TEST_F(ApplicationFlashTest, DirectoriesAndVerboseComeBack)
{
    // Only empty.bmp is supplied, and no screens folder exists. With both directories left empty,
    // the set operations must fall back to their defaults beside the working directory and clear
    // them again afterwards.
    const std::string icons = Dir("icons");
    const std::string iconsC = Dir("icons_c");
    Dir("screens_c");
    ASSERT_TRUE(DevireController::Vorduc::Bmp::Save((icons + "empty.bmp").c_str(), Icon(0), 48, 16, 4));
    app._useBuiltInImages = false;
    app._writeToDevice = false;
    app._exportFormat = 8;
    verbose = true;
    Capture([&] {
        app.WriteDefaultIcons(true, 2, 0);
        app.WriteDefaultScreens(true, 247, 254);
    });
    EXPECT_TRUE(verbose);
    EXPECT_EQ("", app._inputDirectory);
    EXPECT_EQ("", app._outputDirectory);
    EXPECT_EQ(".bmp", app._inputExtension);
    EXPECT_THAT(out, HasSubstr("Read icon .bmp files ../icons/\n"));
    EXPECT_THAT(out, HasSubstr("/../icons_c/\n"));
    EXPECT_THAT(out, HasSubstr("Read screens .bmp files ../screens/\n"));
    EXPECT_THAT(out, HasSubstr("write 1 icons 1 sectors.\n"));
    // Counts the sectors of the range 247 to 254, although no screen file was there to read.
    EXPECT_THAT(out, HasSubstr("write 8 screen sectors.\n"));
    EXPECT_EQ(784u, Text(iconsC + "empty.ico.txt").size());
}

// Catches a screen file without a first sector that is written, or whose message is missing.
TEST_F(ApplicationFlashTest, ASmallScreenPictureIsRefused)
{
    FakeModuleUsb& usb = modules.Add();
    const std::string in = Dir("in");
    // 256 x 16 pixels of 4 bits are 2048 bytes, half a sector and a quarter of a full screen.
    ASSERT_TRUE(DevireController::Vorduc::Bmp::Save((in + "screen0.bmp").c_str(), Bytes(2048, 0x11), 256, 16, 4));
    app._useBuiltInImages = false;
    app._inputDirectory = in;
    app._inputExtension = ".bmp";
    IconInfo record{1, 1, 1, 1, 1, 1};
    Capture([&] { record = app.WriteScreen(false, 0, 247); });
    EXPECT_EQ(0, record.width);
    EXPECT_THAT(err, HasSubstr("screen picture too small 2048"));
    EXPECT_EQ(0, Count(usb.Sent(), 5, 0));
    // A screen without a file is skipped without a word.
    Capture([&] { record = app.WriteScreen(false, 1, 249); });
    EXPECT_EQ(0, record.width);
    EXPECT_EQ("", err);
}

// Catches a write to a module without a display or outside the selection, and a silent short transfer.
TEST_F(ApplicationFlashTest, OnlySelectedDisplayModulesAreWritten)
{
    FakeModuleUsb& tbar = modules.Add(3);
    FakeModuleUsb& jog = modules.Add(4);
    // Write returns the bytes that reached the flash. The jog module takes no part, as it has no
    // display.
    Capture([&] { EXPECT_EQ(384, app.Write(Icon(5), 7, 0)); });
    EXPECT_EQ(Icon(5), At(tbar, 7, 0, 384));
    EXPECT_EQ(0, jog.SendCount());

    // Selecting the jog module excludes the only one with a display, so nothing is sent to either
    // and the result is 0.
    app._moduleService.SelectedType("jog");
    tbar.ClearSent();
    Capture([&] { EXPECT_EQ(0, app.Write(Icon(5), 8, 0)); });
    EXPECT_EQ(0, tbar.SendCount());
    EXPECT_EQ(0, jog.SendCount());

    app._moduleService.SelectedType("tbar");
    // A failed transfer does not throw: it shows as a result of 0 and a line giving sector, offset
    // and bytes written out of 384.
    tbar.FailSends(LIBUSB_ERROR_IO, 1);
    Capture([&] { EXPECT_EQ(0, app.Write(Icon(5), 8, 0)); });
    EXPECT_THAT(out, HasSubstr(" FLASHING ERROR at 8:0 0/384\n"));
}

} // namespace
} // namespace Oru::Testing
