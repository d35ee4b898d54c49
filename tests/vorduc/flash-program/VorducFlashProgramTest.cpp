// vorduc as built on the libusb stand-in, in a private mount namespace with its /tmp a PrivateTmp:
// icon and screen conversion without modules, the flash write of the display modules, sector dumps,
// screen and icon reads, CRC checks, the directory listing and a refused erase range.
#include "vorduc/Bmp.h"
#include "vorduc/Crc.h"
#include "vorduc/IconInfo.h"
#include "vorduc/IconType.h"

#include "support/ChildProcess.h"
#include "support/SimulatedProgramRun.h"
#include "support/TextFiles.h"

#include <sys/wait.h>
#include <utime.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Oru::Testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Equals 1518768080 seconds, which is 2018-02-16 08:01:20 in UTC, the time the listings below are
// expected to print for the built-in icons.
constexpr uint32_t BuiltInTime = 0x5a868fd0;

// Opened in binary so that the exact sizes checked below count every byte. A file that can't be
// opened gives an empty string, not an error, so a missing output shows up as a failed comparison.
std::string Text(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

Bytes Contents(const fs::path& path)
{
    const std::string text = Text(path);
    return Bytes(text.begin(), text.end());
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The flash of a module as the program's icon writer leaves it: erased, icons ten per sector
// from sector 2, screens from sector 247.
Bytes WrittenFlash()
{
    // 255 sectors of 4096 bytes, numbered 0 to 254. Whatever the two loops below don't fill stays
    // 0xFF.
    Bytes flash(255 * 4096, 0xFF);
    // Ten icons of 384 bytes take 3840 bytes, leaving the last 256 of a sector erased. Icon 10
    // starts sector 3 at offset 0, and icon 216 lands in sector 23 at 6 * 384 = 2304.
    for (int icon = 0; icon < 217; ++icon)
        std::copy(GetIconData(icon), GetIconData(icon) + 384, flash.begin() + (2 + icon / 10) * 4096 + icon % 10 * 384);
    // A screen of 8192 bytes spans two sectors, so the screens start at 247, 249, 251 and 253, and
    // the last one ends exactly at the end of the image.
    for (int screen = 0; screen < 4; ++screen)
        std::copy(GetScreenData(screen), GetScreenData(screen) + 8192, flash.begin() + (247 + 2 * screen) * 4096);
    return flash;
}

// A run of the program with its /tmp the PrivateTmp, its working directory /tmp/work,
// TZ=UTC and standard input an idle pipe; the stand-in's scenario, record and flash images live in /tmp.
class VorducFlashProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
        // Every run starts in this folder through env's -C, so it has to exist before Run is
        // called.
        fs::create_directories(Tmp("work"));
    }

    // The test's own path of a file that the program sees as /tmp/name: Tmp("o") here is /tmp/o in
    // the program's arguments.
    fs::path Tmp(const std::string& name) const { return folder / name; }

    // `modules` lists the simulated modules, such as "A,B,C,D", or is empty for none. `scenario`
    // holds one instruction per line, and the paths in it are those the program sees, under /tmp.
    ProgramRun Run(const std::vector<std::string>& words, const std::string& modules, const std::string& scenario = "",
                   std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        PrepareSimulatedUsb(folder.Path(), scenario);
        PrivateRun run;
        run.mounts = {folder.Mount()};
        // env's working directory option comes before its assignments.
        run.environment = {"-C", "/tmp/work"};
        for (const std::string& entry : SimulatedUsbEnvironment(modules))
            run.environment.push_back(entry);
        // The listings print file times, and the expected texts hold them in UTC, so the zone of
        // the machine must not matter.
        run.environment.push_back("TZ=UTC");
        return RunProgram(run.Program(), run.Words(ORU_VORDUC, words), "", limit);
    }

    // Gives -1 when the run has no status or ended by a signal, so such a run can't match an
    // expected exit code of 0 or 2.
    static int Status(const ProgramRun& run)
    {
        return run.status && WIFEXITED(*run.status) ? WEXITSTATUS(*run.status) : -1;
    }

    // The reports written to a module (1 on), as bytes.
    std::vector<Bytes> Out(int module) const
    {
        // Reports keep the order of the record, which lets a test compare positions to check what
        // was sent first. A missing record gives an empty list.
        std::vector<Bytes> reports;
        // The space after the number keeps module 1 from also matching the lines of a module 10.
        const std::string prefix = "out " + std::to_string(module) + " ";
        for (const std::string& line : Lines(Text(Tmp("record")))) {
            if (line.compare(0, prefix.size(), prefix) != 0)
                continue;
            Bytes bytes;
            std::istringstream hex(line.substr(prefix.size()));
            // Each word is one byte in hexadecimal: "05 02" becomes 5, 2. A word that is no number
            // makes std::stoul throw, which fails the test.
            for (std::string word; hex >> word;)
                bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
            reports.push_back(bytes);
        }
        return reports;
    }

    static bool Starts(const Bytes& report, const Bytes& head)
    {
        // The length is checked first, because std::equal would otherwise read past the end of a
        // report shorter than `head`.
        return report.size() >= head.size() && std::equal(head.begin(), head.end(), report.begin());
    }

    static std::size_t CountStarting(const std::vector<Bytes>& reports, const Bytes& head)
    {
        return static_cast<std::size_t>(
            std::count_if(reports.begin(), reports.end(), [&](const Bytes& r) { return Starts(r, head); }));
    }

    void WriteImage(const std::string& name, const Bytes& bytes)
    {
        std::ofstream file(Tmp(name), std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Sets both the access and the modification time. A failed assertion leaves only this
    // function, and the calling test goes on, already marked as failed.
    static void SetTime(const fs::path& path, uint32_t time)
    {
        const utimbuf times{static_cast<time_t>(time), static_cast<time_t>(time)};
        ASSERT_EQ(0, utime(path.c_str(), &times));
    }

    // GoogleTest builds a new fixture for each test, so no test sees the files or the record of
    // another.
    PrivateTmp folder{"vorduc-flash-program"};
};

// Catches a conversion that needs a module, a wrong packing in its lines, or text pictures of the wrong form.
TEST_F(VorducFlashProgramTest, DotConvertsTheBuiltInIconsWithoutAModule)
{
    fs::create_directories(Tmp("o"));
    const ProgramRun run = Run({"-dot", "-out:/tmp/o/"}, "");
    EXPECT_EQ(0, Status(run)) << run.error;
    EXPECT_EQ("RETURN key on PC to stop application.\n", run.error);
    const std::vector<std::string> lines = Lines(run.output);
    // Two heading lines, one line for each of the 217 icons and the summary make 220. Icon i is
    // therefore at lines[2 + i]: lines[12] is icon 10, the first of sector 3, and lines[218] is
    // icon 216.
    ASSERT_EQ(220u, lines.size()) << run.output;
    EXPECT_EQ("Read embedded icons ", lines[0]);
    EXPECT_EQ("Export to /tmp/o/", lines[1]);
    EXPECT_EQ(" 2:0 2018-02-16 08:01:20 empty", lines[2]);
    EXPECT_EQ(" 3:0 2018-02-16 08:01:20 A_top", lines[12]);
    EXPECT_EQ("23:2304 2018-02-16 08:01:20 CAM_L_Selected", lines[218]);
    EXPECT_EQ("write 217 icons 22 sectors.", lines[219]);

    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Tmp("o"))) {
        const std::string name = entry.path().filename().string();
        // The suffix is 8 characters long, and the length test comes first so that the subtraction
        // can't wrap around for a shorter name.
        EXPECT_TRUE(name.size() > 8 && name.compare(name.size() - 8, 8, ".ico.txt") == 0) << name;
        names.insert(name);
        const std::string text = Text(entry.path());
        // 16 rows of 48 characters, each with its line end: 16 * 49 = 784.
        EXPECT_EQ(784u, text.size()) << name;
        EXPECT_EQ(std::string::npos, text.find_first_not_of("+ \n")) << name;
        EXPECT_EQ(16u, Lines(text).size()) << name;
    }
    // Fewer files than the 217 icons listed above, so the number of files can't be taken as the
    // number of icons.
    EXPECT_EQ(213u, names.size());
    EXPECT_EQ(1u, names.count("CAM_L_Selected.ico.txt"));
}

// Catches missing files that stop the conversion, a wrong table entry, or screens written without files.
TEST_F(VorducFlashProgramTest, ConvertWithOneIconFile)
{
    fs::create_directories(Tmp("i"));
    fs::create_directories(Tmp("o"));
    // An icon of 48 by 16 pixels at 4 bits takes 48 * 16 / 2 = 384 bytes.
    ASSERT_TRUE(DevireController::Vorduc::Bmp::Save(Tmp("i/empty.bmp").c_str(), Bytes(384, 0), 48, 16, 4));
    // The converter copies the file's time into its table, so without this the entry checked below
    // would hold the time of the test run.
    SetTime(Tmp("i/empty.bmp"), BuiltInTime);
    const ProgramRun run = Run({"-convert", "-in:/tmp/i/", "-out:/tmp/o/"}, "");
    EXPECT_EQ(0, Status(run)) << run.error;

    const std::string data = Text(Tmp("o/IconsData.cpp"));
    // A row holds 24 bytes, so an icon takes 16 rows, hence the index * 16. Only the icon that was
    // found is included in the table.
    EXPECT_EQ("#include \"../IconInfo.h\"\nstatic const uint8_t IconsData[][24] = {\n#include \"empty.c\"\n};\n"
              "const uint8_t* GetIconData(int32_t index) { return IconsData[index * 16]; }\n",
              data);
    EXPECT_THAT(Text(Tmp("o/IconsInfo.cpp")), HasSubstr("\n    { 48, 16, 4, 0, 0x0000, 0x5a868fd0},  // empty\n"));
    EXPECT_EQ(2208u, Text(Tmp("o/empty.c")).size());
    // With no screen files the table stays empty but is still written. Its accessor steps by 64
    // rows of 128 bytes, which is one screen of 8192.
    EXPECT_EQ("#include \"../IconInfo.h\"\nstatic const uint8_t ScreensData[][128] = {\n};\n"
              "const uint8_t* GetScreenData(int32_t index) { return ScreensData[index * 64]; }\n",
              Text(Tmp("o/ScreensData.cpp")));
    EXPECT_THAT(run.output, HasSubstr("\n 2:0 2018-02-16 08:01:20 empty\n"));
    // The summary gives 8 sectors even though there was no screen file to convert.
    EXPECT_THAT(run.output, HasSubstr("write 8 screen sectors.\n"));
    const std::vector<std::string> errors = Lines(run.error);
    // One complaint for each of the 217 icons but the one supplied. The compared prefix is 19
    // characters long.
    EXPECT_EQ(216, std::count_if(errors.begin(), errors.end(), [](const std::string& line) {
                  return line.compare(0, 19, "cannot read /tmp/i/") == 0;
              })) << run.error;
}

// Catches a converter whose tables differ from the ones the built-in sets are compiled from.
TEST_F(VorducFlashProgramTest, ConvertingTheBuiltInPicturesGivesBackTheTables)
{
    fs::create_directories(Tmp("i"));
    fs::create_directories(Tmp("o"));
    // The file names come from the same names as the built-in icons, which is how the converter
    // finds each picture in its input folder.
    for (int type = 0; type < 217; ++type) {
        const fs::path path = Tmp(std::string("i/") + IconTypeHelper::ToString(static_cast<IconType>(type)) + ".bmp");
        ASSERT_TRUE(DevireController::Vorduc::Bmp::Save(path.c_str(), Bytes(GetIconData(type), GetIconData(type) + 384),
                                                        48, 16, 4));
        // The time is part of the generated tables, so it must be the built-in one for the texts
        // to come out identical.
        SetTime(path, GetIconInfo(type).time);
    }
    for (int screen = 0; screen < 4; ++screen) {
        const fs::path path = Tmp("i/screen" + std::to_string(screen) + ".bmp");
        // 256 by 64 pixels at 4 bits make the 8192 bytes of a screen.
        ASSERT_TRUE(DevireController::Vorduc::Bmp::Save(
            path.c_str(), Bytes(GetScreenData(screen), GetScreenData(screen) + 8192), 256, 64, 4));
        SetTime(path, GetScreenInfo(screen).time);
    }
    const ProgramRun run = Run({"-convert", "-in:/tmp/i/", "-out:/tmp/o/"}, "");
    EXPECT_EQ(0, Status(run)) << run.error;
    // Nothing but the prompt on standard error means that no picture was reported as unreadable.
    EXPECT_EQ("RETURN key on PC to stop application.\n", run.error);
    std::size_t compared = 0;
    for (const char* table : {"icons_c", "screens_c"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(ORU_VORDUC_SOURCE_DIR) / table)) {
            const std::string name = entry.path().filename().string();
            // A file the converter did not write reads as empty text and so differs from its
            // source file.
            EXPECT_EQ(Text(entry.path()), Text(Tmp("o/" + name))) << name;
            ++compared;
        }
    }
    // The fixed count keeps the loop from passing on empty or incomplete source folders. The next
    // check then compares it with the number of files written, so a surplus output file fails as
    // well.
    EXPECT_EQ(215u + 6u, compared);
    EXPECT_EQ(compared, static_cast<std::size_t>(std::distance(fs::directory_iterator(Tmp("o")), {})));
}

// Catches an erase without the display switch, a missed check, a wrong sector-1 block, icons or
// screens at the wrong place, and flash traffic to the jog.
TEST_F(VorducFlashProgramTest, WriteFillsTheDisplayModulesFlash)
{
    std::string scenario;
    // Module 4 gets a flash image too, though no flash traffic to it is expected.
    for (int module = 1; module <= 4; ++module)
        scenario += "flash " + std::to_string(module) + " /tmp/flash" + std::to_string(module) + ".bin\n";
    const ProgramRun run = Run({"-write"}, "A,B,C,D", scenario, std::chrono::seconds(120));
    EXPECT_EQ(0, Status(run)) << run.error;
    EXPECT_THAT(run.output, HasSubstr("write 217 icons 22 sectors.\n"));
    EXPECT_THAT(run.output, HasSubstr("write 8 screen sectors.\n"));
    EXPECT_THAT(run.output, Not(HasSubstr("FLASHING ERROR")));

    // The three leading bytes and twenty pairs make a head of 43 bytes, all of which a report must
    // match.
    Bytes icons{1, 5, 0x28};
    for (int i = 0; i < 20; ++i)
        icons.insert(icons.end(), {0x87, 0x09});
    Bytes block{5, 0, 0x3D, 1, 0, 0, 0};
    // Padding to 64 bytes makes the comparison cover the zeros after the seven leading bytes, not
    // just those seven.
    block.resize(64, 0);
    for (int module = 1; module <= 3; ++module) {
        SCOPED_TRACE(module);
        const std::vector<Bytes> out = Out(module);
        // Gives the position of the first report with this head, or out.size() if there is none.
        const auto at = [&](const Bytes& head) {
            return std::find_if(out.begin(), out.end(), [&](const Bytes& r) { return Starts(r, head); }) - out.begin();
        };
        const auto erase = at({5, 1, 3, 2, 0, 23});
        // The erase must be found before anything is compared with it. After that, a missing
        // report fails its EXPECT_LT too, because its position, out.size(), is greater than that
        // of the erase.
        ASSERT_LT(erase, static_cast<long>(out.size()));
        EXPECT_LT(at({1, 7, 2, 0}), erase);
        EXPECT_LT(at(icons), erase);
        EXPECT_LT(at({1, 0, 1, 0}), erase);
        // Sectors 2 to 24 are 23 sectors, the same number that ends the erase report above, and
        // each must be checked exactly once.
        for (uint8_t sector = 2; sector <= 24; ++sector)
            EXPECT_EQ(1u, CountStarting(out, {5, 2, 2, sector, 0})) << int(sector);
        EXPECT_EQ(1u, CountStarting(out, block));
        EXPECT_EQ(1u, CountStarting(out, {5, 1, 3, 247, 0, 8}));
        // Each screen is one transfer from offset 0 of its first sector.
        for (const int sector : {247, 249, 251, 253}) {
            std::size_t blocks = 0;
            // The length test guards the reads of r[3] and r[4], which hold the sector number with
            // its low byte first.
            for (const Bytes& r : out)
                blocks += Starts(r, {5, 0}) && r.size() >= 7 && r[3] == sector && r[4] == 0;
            EXPECT_EQ(149u, blocks) << sector;
        }
        // One block for sector 1, seven for each icon and 149 for each screen: 1 + 1519 + 596 =
        // 2116. As an exact total it also rules out blocks sent to a place not checked above.
        EXPECT_EQ(1u + 217 * 7 + 4 * 149, CountStarting(out, {5, 0}));

        const Bytes flash = Contents(Tmp("flash" + std::to_string(module) + ".bin"));
        ASSERT_GE(flash.size(), 254u * 4096);
        for (int icon = 0; icon < 217; ++icon) {
            // The same placing as in WrittenFlash, but compared with what the program really left
            // in the image, so correct reports with wrong contents still fail.
            const std::size_t start = (2 + icon / 10) * 4096 + icon % 10 * 384;
            EXPECT_TRUE(std::equal(flash.begin() + start, flash.begin() + start + 384, GetIconData(icon))) << icon;
        }
        for (int screen = 0; screen < 4; ++screen) {
            const std::size_t start = (247 + 2 * screen) * 4096;
            EXPECT_TRUE(std::equal(flash.begin() + start, flash.begin() + start + 8192, GetScreenData(screen)))
                << screen;
        }
    }
    // No report to module 4 may begin with 5, the first byte of all the erase, check and block
    // reports matched above.
    EXPECT_EQ(0u, CountStarting(Out(4), {5}));
}

// Catches dumps of the wrong module area, files of the wrong size, or a wrong summary.
TEST_F(VorducFlashProgramTest, RawDumpsTheSectors)
{
    Bytes flash(7 * 4096);
    // i * 7 alone repeats every 256 bytes and would make all sectors equal. Adding the sector
    // number tells them apart: sector 5 begins with 5 and sector 6 with 6.
    for (std::size_t i = 0; i < flash.size(); ++i)
        flash[i] = static_cast<uint8_t>(i * 7 + i / 4096);
    WriteImage("flash1.bin", flash);
    fs::create_directories(Tmp("o"));
    // The last sector is included, so 5 to 6 gives two files. The output folder is given without a
    // closing slash here, and the files must still land inside it.
    const ProgramRun run = Run({"-raw", "-sector:5", "-last:6", "-out:/tmp/o"}, "C", "flash 1 /tmp/flash1.bin\n");
    EXPECT_EQ(0, Status(run)) << run.error;
    EXPECT_EQ(Bytes(flash.begin() + 5 * 4096, flash.begin() + 6 * 4096), Contents(Tmp("o/sector-5.bin")));
    EXPECT_EQ(Bytes(flash.begin() + 6 * 4096, flash.end()), Contents(Tmp("o/sector-6.bin")));
    EXPECT_THAT(run.output, HasSubstr("read 2 sectors.\n"));
}

// Catches screens read at the wrong sectors, and a failed read that shifts every later screen.
TEST_F(VorducFlashProgramTest, ReadScreensGoesOnAfterAFailedRead)
{
    WriteImage("flash1.bin", WrittenFlash());
    fs::create_directories(Tmp("o"));
    ProgramRun run = Run({"-readScreens", "-out:/tmp/o"}, "C", "flash 1 /tmp/flash1.bin\n");
    EXPECT_EQ(0, Status(run)) << run.error;
    // A 4-bit BMP has 14 + 40 bytes of headers and a palette of 16 * 4, so a screen's file is 118
    // + 8192 = 8310 bytes. Each file is named after the first of its two sectors.
    for (int sector : {247, 249, 251, 253})
        EXPECT_EQ(8310u, Text(Tmp("o/sector-" + std::to_string(sector) + ".bmp")).size()) << sector;
    EXPECT_THAT(run.output, HasSubstr("read 8 sectors.\n"));

    // The files of the first run must go, or they would satisfy the size checks of the second run
    // and break its check that sector 247 has no file.
    fs::remove_all(Tmp("o"));
    fs::create_directories(Tmp("o"));
    run = Run({"-readScreens", "-out:/tmp/o"}, "C", "flash 1 /tmp/flash1.bin\nunreadable 1 247\n");
    EXPECT_EQ(0, Status(run)) << run.error;
    EXPECT_THAT(run.error, HasSubstr("Error at sector 247\n"));
    EXPECT_FALSE(fs::exists(Tmp("o/sector-247.bmp")));
    // A file of this name would mean that reading went on at the next sector instead of the next
    // screen.
    EXPECT_FALSE(fs::exists(Tmp("o/sector-248.bmp")));
    for (int sector : {249, 251, 253})
        EXPECT_EQ(8310u, Text(Tmp("o/sector-" + std::to_string(sector) + ".bmp")).size()) << sector;
    // The summary still counts all 8 sectors, and the exit code stays 0, although one screen
    // failed.
    EXPECT_THAT(run.output, HasSubstr("read 8 sectors.\n"));
}

// Catches a reader that follows the writer's packing, or differences that go unreported.
TEST_F(VorducFlashProgramTest, ReadComparesOneIconPerSector)
{
    const Bytes flash = WrittenFlash();
    WriteImage("flash1.bin", flash);
    fs::create_directories(Tmp("o"));
    const ProgramRun run = Run({"-read", "-out:/tmp/o/"}, "C", "flash 1 /tmp/flash1.bin\n");
    EXPECT_EQ(0, Status(run)) << run.error;
    std::size_t differences = 0;
    // Reading takes icon i from the start of sector 2 + i, while the image holds ten icons per
    // sector. Icon 0 agrees, icon 1 meets icon 10 in sector 3, and from icon 22 on the sectors
    // read are erased.
    for (int icon = 0; icon < 217; ++icon)
        differences += crc_continouscalc(0, flash.data() + (2 + icon) * 4096, 384) != GetIconInfo(icon).crc;
    // Keeps the comparison below from passing because hardly anything differs.
    ASSERT_GT(differences, 150u);
    EXPECT_EQ(differences, Occurrences(run.error, " expected ")) << run.error;
    // Icon 1 is looked for in sector 3 at offset 0, as the start of the line shows.
    EXPECT_THAT(run.error, HasSubstr("\n3:0 empty_Selected crc= 0x"));
    EXPECT_THAT(run.output, HasSubstr("read 217 icons, 217 sectors.\n"));
    EXPECT_THAT(run.output, HasSubstr("read 8 sectors.\n"));
}

// Catches CRC checks against the writer's packing that stay silent.
TEST_F(VorducFlashProgramTest, CrcReportsTheSectorsThatDiffer)
{
    const Bytes flash = WrittenFlash();
    WriteImage("flash1.bin", flash);
    const ProgramRun run = Run({"-crc"}, "C", "flash 1 /tmp/flash1.bin\n");
    EXPECT_EQ(0, Status(run)) << run.error;
    std::size_t invalid = 0;
    // Stops at 246, just before the first screen sector. A stored CRC of 0 counts as nothing to
    // compare, so such sectors are left out of the expected number.
    for (uint16_t sector = 1; sector <= 246; ++sector) {
        const uint16_t expected = GetCrc(sector);
        invalid += expected != 0 && expected != crc_continouscalc(0, flash.data() + sector * 4096, 4096);
    }
    // Without a differing sector, a program that reports nothing would pass the count below.
    ASSERT_GT(invalid, 0u);
    EXPECT_EQ(invalid, Occurrences(run.output, "invalid crc at sector ")) << run.output;
    EXPECT_THAT(run.output, HasSubstr("invalid crc at sector 3 0x"));
}

// Catches an erased directory compared past the built-in table, and listings of modules without a display.
TEST_F(VorducFlashProgramTest, DirListsAnErasedDirectory)
{
    const ProgramRun run = Run({"-dir"}, "A,B,C,D");
    EXPECT_EQ(0, Status(run)) << run.error;
    const std::vector<std::string> lines = Lines(run.output);
    // Three modules with a display at 100 lines each make 300. The fourth module adds none, which
    // the count of headings below confirms.
    EXPECT_EQ(300, std::count_if(lines.begin(), lines.end(),
                                 [](const std::string& line) { return line.find(" 0xffff ") != std::string::npos; }))
        << run.output;
    EXPECT_EQ(3u, Occurrences(run.output, " Reading icon directory\n"));
    EXPECT_THAT(run.output, Not(HasSubstr("expected")));
    // The dump is named without a folder, so it appears in the working directory /tmp/work.
    EXPECT_EQ(1200u, Text(Tmp("work/dir-read.bin")).size());
}

// Catches a range check before the display switch, or an error that does not end the run in order.
TEST_F(VorducFlashProgramTest, EraseRefusesALastSectorBeforeTheFirst)
{
    const ProgramRun run = Run({"-erase", "-sector:10", "-last:9"}, "C");
    EXPECT_EQ(2, Status(run)) << run.error;
    EXPECT_THAT(run.error, HasSubstr("last 9 must be greater than sector 10\n"));
    const std::vector<Bytes> out = Out(1);
    // The reports that switch the display are expected although the range is refused, so the
    // refusal must not come before them. No report starting with 5 may follow, so nothing is
    // erased.
    EXPECT_EQ(1u, CountStarting(out, {1, 0, 1, 0}));
    EXPECT_EQ(1u, CountStarting(out, {1, 5, 0x28, 0x87, 0x09}));
    EXPECT_EQ(0u, CountStarting(out, {5}));
}

} // namespace
} // namespace Oru::Testing
