// vorduc as built on the libusb stand-in: firmware download, verification and the boot loader's
// faults, leaving and entering the boot loader, and the flash validation with its injected faults.
#include "support/ChildProcess.h"
#include "support/IntelHex.h"
#include "support/SimulatedBootLoader.h"
#include "support/SimulatedProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace Oru::Testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// A module's identifier at the start of its lines: the handle and, for a T-bar at top left, "C TLE".
const std::string id = "0x[0-9a-f]+ C TLE";

// One frame written to a module: its bytes as sent and its body, CRC bytes removed, when the CRC holds.
struct Frame
{
    int module = 0;
    std::string hex;
    Bytes body;
    bool valid = false;
};

// vorduc in a private mount namespace with a PrivateTmp as /tmp, where the stand-in's
// scenario, record and images live, and a working folder of its own.
class VorducRun
{
public:
    VorducRun() { fs::create_directories(Work()); }

    fs::path Tmp() const { return _tmp.Path(); }

    // NAME=value for the program (and the stand-in) of the next runs.
    std::vector<std::string> environment;
    fs::path Work() const { return _folder.Path() / "work"; }

    ProgramRun Run(const std::vector<std::string>& words, const std::string& modules, const std::string& scenario,
                   std::chrono::milliseconds limit = 20s)
    {
        fs::create_directories(Work());
        PrepareSimulatedUsb(Tmp(), scenario);
        PrivateRun run;
        run.mounts = {_tmp.Mount()};
        run.environment = SimulatedUsbEnvironment(modules);
        run.environment.insert(run.environment.end(), environment.begin(), environment.end());
        // The program's working folder, kept by the helper and env.
        const fs::path before = fs::current_path();
        fs::current_path(Work());
        ProgramRun result = RunProgram(run.Program(), run.Words(ORU_VORDUC, words), "", limit);
        fs::current_path(before);
        return result;
    }

    std::vector<std::string> Record() const { return Lines(ReadFile(Tmp() / "record")); }

    // The "out" lines of a module as byte strings ("01 02 42 20 04"), in order.
    std::vector<std::string> Packets(int module) const
    {
        std::vector<std::string> packets;
        const std::string prefix = "out " + std::to_string(module) + " ";
        for (const std::string& line : Record())
            if (line.rfind(prefix, 0) == 0)
                packets.push_back(line.substr(prefix.size()));
        return packets;
    }

    // The boot-loader frames among a module's reports: a frame starts a report with SOH and goes
    // on into the next report while its reports are full.
    std::vector<Frame> Frames(int module) const
    {
        std::vector<Frame> frames;
        Bytes current;
        bool open = false;
        for (const std::string& packet : Packets(module)) {
            const Bytes bytes = Parse(packet);
            if (!open && (bytes.empty() || bytes[0] != SimulatedBootLoader::SOH))
                continue;
            if (!open)
                current.clear();
            current.insert(current.end(), bytes.begin(), bytes.end());
            open = bytes.size() == 64 && !EndsFrame(current);
            if (!open && EndsFrame(current))
                frames.push_back(Unframe(module, current));
        }
        return frames;
    }

    std::vector<Frame> FramesOf(int module, uint8_t command) const
    {
        std::vector<Frame> found;
        for (const Frame& frame : Frames(module))
            if (frame.valid && frame.body[0] == command)
                found.push_back(frame);
        return found;
    }

    std::string Read(const fs::path& path) const
    {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

private:
    static Bytes Parse(const std::string& text)
    {
        std::istringstream words(text);
        Bytes bytes;
        for (std::string hex; words >> hex;)
            bytes.push_back(static_cast<uint8_t>(std::stoi(hex, nullptr, 16)));
        return bytes;
    }

    static bool EndsFrame(const Bytes& bytes)
    {
        bool escape = false;
        for (std::size_t i = 1; i < bytes.size(); ++i) {
            if (escape)
                escape = false;
            else if (bytes[i] == SimulatedBootLoader::DLE)
                escape = true;
            else if (bytes[i] == SimulatedBootLoader::EOT)
                return true;
        }
        return false;
    }

    static Frame Unframe(int module, const Bytes& bytes)
    {
        Frame frame;
        frame.module = module;
        static const char digits[] = "0123456789ABCDEF";
        Bytes body;
        bool escape = false;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            frame.hex += (i == 0 ? "" : " ");
            frame.hex += digits[bytes[i] >> 4];
            frame.hex += digits[bytes[i] & 0xF];
            if (i == 0)
                continue;
            if (!escape && bytes[i] == SimulatedBootLoader::DLE) {
                escape = true;
                continue;
            }
            if (!escape && bytes[i] == SimulatedBootLoader::EOT)
                break;
            escape = false;
            body.push_back(bytes[i]);
        }
        if (body.size() >= 3) {
            const std::size_t n = body.size() - 2;
            frame.valid = SimulatedBootLoader::Crc(body.data(), n) == (body[n] | body[n + 1] << 8);
            body.resize(n);
        }
        frame.body = body;
        return frame;
    }

    TemporaryFolder _folder{"vorduc-firmware"};
    PrivateTmp _tmp{"vorduc-firmware-tmp"};
};

std::string Ending(const ProgramRun& run)
{
    std::ostringstream text;
    if (!run.status)
        text << "still running";
    else if (WIFEXITED(*run.status))
        text << "exited with " << WEXITSTATUS(*run.status);
    else
        text << "killed by signal " << WTERMSIG(*run.status);
    return text.str() + "\nstandard output:\n" + run.output + "\nstandard error:\n" + run.error;
}

// The text with its zero bytes (unset identity texts) shown as '?', for the regular expressions.
std::string Visible(std::string text)
{
    std::replace(text.begin(), text.end(), '\0', '?');
    return text;
}

bool ExitedWith(const ProgramRun& run, int code)
{
    return run.status && WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == code;
}

const std::string probe = "01 10 01 21 10 10 04";
const std::string applicationCrc = "01 10 04 00 78 00 9D 34 3B 10 01 00 00 00 63 1A 04";
const std::string erase = "01 02 42 20 04";
const std::string jump = "01 05 A5 50 04";
const std::string inBootLoader = "product 1 0x0003 boot TLE\nprogram 1 /tmp/program.bin\n";

class VorducFirmwareTest : public ::testing::Test
{
protected:
    void SetUp() override { ORU_SKIP_WITHOUT_PRIVATE_MOUNTS(); }

    // A firmware file of 101 lines in the working folder: an address record, 99 data records, the end.
    std::string Firmware()
    {
        WriteLines((vorduc.Work() / "x.hex").string(), FirmwareLines(99));
        return "x.hex";
    }

    // The program image the file makes, from 0x9D000000, with `changed` bytes altered.
    void WriteImage(int changed = 0)
    {
        std::string image(0x7800, '\xFF');
        for (unsigned r = 0; r < 99; ++r)
            for (unsigned i = 0; i < 16; ++i)
                image += static_cast<char>(r + i);
        for (int i = 0; i < changed; ++i)
            image[0x7800 + 100 + i] ^= 1;
        fs::create_directories(vorduc.Tmp());
        std::ofstream(vorduc.Tmp() / "program.bin", std::ios::binary) << image;
    }

    std::vector<std::string> FrameHex(int module)
    {
        std::vector<std::string> hex;
        for (const Frame& frame : vorduc.Frames(module))
            hex.push_back(frame.hex);
        return hex;
    }

    VorducRun vorduc;
};

// Probe, the application CRC, the erase and ten download frames, nine of 11 records and one of 2;
// the stand-in's image holds the file's data and the module stays in its boot loader.
TEST_F(VorducFirmwareTest, AFirmwareFileIsDownloadedInTenFrames)
{
    const ProgramRun run = vorduc.Run({"-firmware:" + Firmware()}, "C", inBootLoader);
    ASSERT_TRUE(ExitedWith(run, 0)) << Ending(run);
    EXPECT_THAT(run.output, HasSubstr("Programming completed\n"));

    const std::vector<std::string> frames = FrameHex(1);
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(probe, frames[0]);
    EXPECT_EQ(applicationCrc, frames[1]);
    EXPECT_EQ(erase, frames[2]);
    EXPECT_EQ(applicationCrc, frames[3]);
    const std::vector<Frame> program = vorduc.FramesOf(1, 3);
    ASSERT_EQ(10u, program.size());
    EXPECT_EQ(1u + 7 + 10 * 21, program[0].body.size());
    for (std::size_t i = 1; i < 9; ++i)
        EXPECT_EQ(1u + 11 * 21, program[i].body.size()) << i;
    EXPECT_EQ(1u + 21 + 5, program[9].body.size());
    // The verification after the download.
    EXPECT_EQ(1u, vorduc.FramesOf(1, 4).size() - 2);
    EXPECT_TRUE(vorduc.FramesOf(1, 5).empty());

    const std::string image = vorduc.Read(vorduc.Tmp() / "program.bin");
    ASSERT_EQ(0x7800u + 99 * 16, image.size());
    for (unsigned r = 0; r < 99; ++r)
        for (unsigned i = 0; i < 16; ++i)
            ASSERT_EQ(static_cast<char>(r + i), image[0x7800 + 16 * r + i]) << r << ' ' << i;
}

TEST_F(VorducFirmwareTest, VerificationReportsAValidAndAWrongCrc)
{
    const std::string file = Firmware();
    WriteImage();
    ProgramRun run = vorduc.Run({"-verify:" + file, "-verbose"}, "C", inBootLoader);
    ASSERT_TRUE(ExitedWith(run, 0)) << Ending(run);
    EXPECT_THAT(Visible(run.output), ContainsRegex(id + " valid crc 0x[0-9a-f]+\n"));
    EXPECT_TRUE(vorduc.FramesOf(1, 3).empty()) << "nothing is written";
    EXPECT_TRUE(vorduc.FramesOf(1, 2).empty()) << "nothing is erased";

    // A wrong CRC is a failed verification.
    WriteImage(1);
    run = vorduc.Run({"-verify:" + file, "-verbose"}, "C", inBootLoader);
    ASSERT_TRUE(ExitedWith(run, 2)) << Ending(run);
    EXPECT_THAT(Visible(run.output), ContainsRegex(id + " wrong crc 0x[0-9a-f]+ expected 0x[0-9a-f]+\n"));
    EXPECT_THAT(run.output, Not(HasSubstr("valid crc")));
}

// Silence ends every exchange after its sends; the run ends by itself, as failed.
TEST_F(VorducFirmwareTest, AModuleThatNeverAnswersEndsTheRun)
{
    const ProgramRun run = vorduc.Run({"-firmware:" + Firmware()}, "C", inBootLoader + "bootsilent 1 1000\n", 30s);
    ASSERT_TRUE(ExitedWith(run, 2)) << Ending(run);
    EXPECT_THAT(Visible(run.error), ContainsRegex(id + " BootLoader:Error No response from device!\n"));
    EXPECT_THAT(run.output, Not(HasSubstr("Programming completed")));
    // The probe's four sends.
    const std::vector<std::string> frames = FrameHex(1);
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(4, std::count(frames.begin(), frames.begin() + 4, probe));
}

// A stray answer or a wrong CRC: the one ends an exchange as failed, the other is sent again.
TEST_F(VorducFirmwareTest, AStrayAnswerFailsAndAWrongCrcIsResent)
{
    ProgramRun run = vorduc.Run({"-boot", "-info"}, "C", inBootLoader + "bootcrc 1 1\n");
    ASSERT_TRUE(ExitedWith(run, 0)) << Ending(run);
    std::vector<std::string> frames = FrameHex(1);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(probe, frames[0]);
    EXPECT_EQ(probe, frames[1]);
    EXPECT_THAT(run.error, Not(HasSubstr("No response")));

    EXPECT_EQ(applicationCrc, frames[2]);

    run = vorduc.Run({"-boot", "-info"}, "C", inBootLoader + "bootstray 1 1\n");
    ASSERT_TRUE(ExitedWith(run, 0)) << Ending(run);
    EXPECT_THAT(Visible(run.error), ContainsRegex(id + " BootLoader:Error No response from device!\n"));
    EXPECT_EQ(std::vector<std::string>{probe}, FrameHex(1)) << "the probe is not sent again";
}

TEST_F(VorducFirmwareTest, BootInfoListsTheModulesInTheirBootLoader)
{
    const ProgramRun run = vorduc.Run({"-boot", "-info"}, "C", inBootLoader);
    ASSERT_TRUE(ExitedWith(run, 0)) << Ending(run);
    // The identity's texts hold zeros (a module in its boot loader has told none): compared as bytes.
    EXPECT_THAT(Visible(run.output), ContainsRegex(id + " hardware "));
    EXPECT_THAT(run.output, HasSubstr(" C_TBar TopLeft "));
    EXPECT_THAT(run.output, HasSubstr(" in BootLoader state\n"));
    EXPECT_TRUE(vorduc.FramesOf(1, 5).empty()) << "the module stays in its boot loader";
}

// The file is refused before any module is asked anything: the firmware stays.
TEST_F(VorducFirmwareTest, ABadFirmwareFileIsRefusedBeforeTheErase)
{
    WriteLines((vorduc.Work() / "bad.hex").string(), {LinearRecord(0x9D00), ":0478000001"});
    ProgramRun run = vorduc.Run({"-firmware:bad.hex"}, "C", inBootLoader);
    ASSERT_TRUE(ExitedWith(run, 2)) << Ending(run);
    EXPECT_THAT(run.error, HasSubstr("bad.hex line 2: "));
    EXPECT_TRUE(vorduc.Frames(1).empty());

    run = vorduc.Run({"-firmware:missing.hex"}, "C", inBootLoader);
    ASSERT_TRUE(ExitedWith(run, 2)) << Ending(run);
    EXPECT_EQ("missing.hex: No such file or directory\n", run.error);
    EXPECT_TRUE(vorduc.Frames(1).empty());
}

// Waits the full 30 seconds for the module to come back.
TEST_F(VorducFirmwareTest, APlainRunJumpsOutOfTheBootLoaderOnceAndTheModuleComesBack)
{
    // Its wait of 30 seconds for the module, in seconds of the stand-in.
    vorduc.environment = {ShortSeconds};
    const ProgramRun run = vorduc.Run({}, "C", inBootLoader, 90s);
    ASSERT_TRUE(ExitedWith(run, 0)) << Ending(run);
    const std::vector<std::string> frames = FrameHex(1);
    EXPECT_EQ(1, std::count(frames.begin(), frames.end(), jump));
    const std::vector<std::string> record = vorduc.Record();
    const auto plug = std::find(record.begin(), record.end(), "plug 1");
    ASSERT_NE(record.end(), plug) << "the module did not come back";
    EXPECT_NE(record.end(), std::find(plug, record.end(), "out 1 06 03 02 FF FF"));
    EXPECT_NE(record.end(), std::find(plug, record.end(), "out 1 04 00 00"));
    EXPECT_THAT(run.output, HasSubstr("waiting 1/1 module(s) ~30 seconds"));
}

// Waits the full 30 seconds (of the stand-in) for the module to come back in its boot loader, then downloads.
TEST_F(VorducFirmwareTest, AFirmwareRunResetsAnApplicationIntoItsBootLoaderFirst)
{
    vorduc.environment = {ShortSeconds};
    const ProgramRun run =
        vorduc.Run({"-firmware:" + Firmware()}, "C", "program 1 /tmp/program.bin\n", 90s);
    ASSERT_TRUE(ExitedWith(run, 0)) << Ending(run);
    const std::vector<std::string> packets = vorduc.Packets(1);
    EXPECT_NE(packets.end(), std::find(packets.begin(), packets.end(), "03 01 00"));
    const std::vector<std::string> frames = FrameHex(1);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(probe, frames[0]);
    EXPECT_EQ(10u, vorduc.FramesOf(1, 3).size());
    EXPECT_THAT(run.output, HasSubstr("Programming completed\n"));
}

// On a T-bar module (A) and a jog without flash: the sectors from the last down, the
// gradient picture, no flash request to the jog, and an end without RETURN.
TEST_F(VorducFirmwareTest, FlashValidationGoesDownTheSectorsOnModulesWithFlash)
{
    const ProgramRun run = vorduc.Run({"-flashValidation", "-sector:2", "-last:5"}, "A,D", "");
    ASSERT_TRUE(ExitedWith(run, 0)) << Ending(run);
    const std::string& out = run.output;
    const std::vector<std::string> expected = {"Validating sectors 5->2\n",
                                               "Press RETURN key on PC to stop application.\n",
                                               "Writing and reading sectors 5->2\n", " sector:5\n", " sector:4\n",
                                               " sector:3\n", " sector:2\n", "finished\n"};
    std::size_t at = 0;
    for (const std::string& text : expected) {
        const std::size_t found = out.find(text, at);
        ASSERT_NE(std::string::npos, found) << text << " not in order in:\n" << out;
        at = found + text.size();
    }
    EXPECT_THAT(Visible(out), ContainsRegex("0x[0-9a-f]+ A TLI sector:5\n"));
    EXPECT_THAT(out, Not(HasSubstr("invalid crc")));
    EXPECT_THAT(out, Not(HasSubstr("Invalid")));
    EXPECT_EQ(4214u, fs::file_size(vorduc.Work() / "gradient.bmp"));
    for (const std::string& packet : vorduc.Packets(2))
        EXPECT_NE("05", packet.substr(0, 2)) << packet;
    std::size_t flashRequests = 0;
    for (const std::string& packet : vorduc.Packets(1))
        flashRequests += packet.rfind("05 ", 0) == 0 ? 1 : 0;
    EXPECT_GT(flashRequests, 4u * 75);
}

// Sector 3 keeps zeros through erases and writes, the first erase and a write of sector 2 are
// refused, and one read of the export gets no answer.
TEST_F(VorducFirmwareTest, FlashValidationReportsAndExportsFailingSectors)
{
    fs::create_directories(vorduc.Tmp());
    std::ofstream(vorduc.Tmp() / "flash.bin", std::ios::binary) << std::string(3 * 4096, '\xFF')
                                                                  << std::string(4096, '\0');
    const std::string scenario = "flash 1 /tmp/flash.bin\nstuck 1 3\nflashfault 1 erase 0 badack\n"
                                 "flashfault 1 write 75 badack\nflashfault 1 read 1 silence\n";
    const ProgramRun run = vorduc.Run({"-flashValidation", "-sector:2", "-last:3"}, "A", scenario, 60s);
    // The discrepancies make the run a failed one.
    ASSERT_TRUE(ExitedWith(run, 2)) << Ending(run);
    const std::string& out = run.output;
    const std::string module = "0x[0-9a-f]+ A TLI";
    EXPECT_THAT(Visible(out), ContainsRegex(module + " Cannot erase sector 2\n"));
    EXPECT_THAT(Visible(out), ContainsRegex(module + " erase sector: 3 invalid crc 0x[0-9a-f]+ <> 0x6000\n"));
    EXPECT_THAT(Visible(out), ContainsRegex(module + " write sector: 3 invalid crc 0x[0-9a-f]+ <> 0x[0-9a-f]+\n"));
    EXPECT_THAT(Visible(out), ContainsRegex(module + " Invalid erase at sector 3\n"));
    EXPECT_THAT(Visible(out), ContainsRegex(module + "Invalid write at sector 2\n"));
    EXPECT_THAT(out, HasSubstr("\nError at sector 3\n"));
    EXPECT_THAT(out, HasSubstr("finished\n"));

    // The export of sector 3 lost its first icon to the silent read.
    EXPECT_FALSE(fs::exists(vorduc.Work() / "erase-3-0.raw"));
    for (int i = 1; i < 10; ++i) {
        const fs::path raw = vorduc.Work() / ("erase-3-" + std::to_string(i) + ".raw");
        ASSERT_TRUE(fs::exists(raw)) << raw;
        EXPECT_EQ(384u, fs::file_size(raw));
        EXPECT_EQ(std::string(384, '\0'), vorduc.Read(raw));
        EXPECT_TRUE(fs::exists(vorduc.Work() / ("erase-3-" + std::to_string(i) + ".bmp")));
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(fs::exists(vorduc.Work() / ("write-2-" + std::to_string(i) + ".raw"))) << i;
        EXPECT_TRUE(fs::exists(vorduc.Work() / ("write-2-" + std::to_string(i) + ".bmp"))) << i;
    }
}

} // namespace
} // namespace Oru::Testing
