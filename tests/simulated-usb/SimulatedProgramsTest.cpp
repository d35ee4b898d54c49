// The programs as built on the libusb stand-in, run as child processes in private namespaces: key lines, replugged modules, LED and OLED reports, a pack written and found in place, a flash validation.
#include "support/OledPackBytes.h"
#include "support/SimulatedProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using Oru::Testing::PrivateTmp;

namespace {

using Written = Oru::Testing::SimulatedReport;

// A program on the simulated panel: its /tmp is a PrivateTmp, where the
// scenario, the control FIFO, the record and the flash images live.
class SimulatedRun : public Oru::Testing::SimulatedProgramRun
{
public:
    explicit SimulatedRun(const PrivateTmp& tmp) : SimulatedProgramRun(tmp) {}

    // `environment` (NAME=value) for the program only.
    void Start(const std::string& program, const std::vector<std::string>& words, const std::string& modules = "",
               const std::string& scenario = "", bool privateNetwork = false,
               const std::vector<std::string>& environment = {})
    {
        SimulatedProgramRun::Start(program, words, {modules, scenario, privateNetwork, environment});
    }

    std::optional<int> Finish(std::chrono::milliseconds limit = 100s) { return SimulatedProgramRun::Finish(limit); }

    // Until the module's notifications are switched on (it was started), after line `from`.
    bool WaitStarted(int module, std::size_t from = 0) const
    {
        return WaitForRecord("out " + std::to_string(module) + " 06 03 02", from);
    }
};

// The last LED report of each module and group: [00][group][3 x count][colours].
std::map<std::pair<int, int>, std::vector<int>> LastLeds(const std::vector<Written>& reports)
{
    std::map<std::pair<int, int>, std::vector<int>> last;
    for (const Written& report : reports) {
        if (report.bytes.size() >= 3 && report.bytes[0] == 0x00)
            last[{report.module, report.bytes[1]}] = report.bytes;
    }
    return last;
}

bool Dark(const std::vector<int>& report)
{
    const std::size_t end = std::min<std::size_t>(report.size(), 3u + static_cast<std::size_t>(report[2]));
    for (std::size_t i = 3; i < end; ++i) {
        if (report[i] != 0)
            return false;
    }
    return true;
}

// A layout program started in `run`: icon reports on the three icon modules,
// another after an icon key's press, and the end on Escape.
void ExpectLayoutAndIconToggle(SimulatedRun& run)
{
    for (const int module : {2, 3, 4})
        ASSERT_TRUE(run.WaitForRecord("out " + std::to_string(module) + " 01 05")) << run.Ending(std::nullopt);
    std::this_thread::sleep_for(500ms);
    const std::size_t before = run.Record().size();
    run.Fifo("press 2 5");
    run.Fifo("release 2 5");
    EXPECT_TRUE(run.WaitForRecord("out 2 01 05", before)) << "no icon report after the icon key\n"
                                                           << run.Ending(std::nullopt);
    run.Keys("\033");
    const std::optional<int> status = run.Finish();
    EXPECT_TRUE(SimulatedRun::Exited(status, 0)) << run.Ending(status);
}

class SimulatedProgramsTest : public testing::Test
{
protected:
    void SetUp() override { ORU_SKIP_WITHOUT_PRIVATE_MOUNTS(); }

    PrivateTmp folder{"simulated-programs"};
    SimulatedRun run{folder};
};

} // namespace

// The five default modules: each is asked for its information and started;
// discover reports through the logger only, so its output stays one blank line.
TEST_F(SimulatedProgramsTest, DiscoverStartsTheFiveModulesAndEnds)
{
    run.Start(ORU_DISCOVER, {});
    const std::optional<int> status = run.Finish();
    ASSERT_TRUE(SimulatedRun::Exited(status, 0)) << run.Ending(status);
    EXPECT_EQ("\n", run.Output());
    for (int module = 1; module <= 5; ++module)
        EXPECT_EQ(1u, run.Count("out " + std::to_string(module) + " 04 00 00")) << "module " << module;
}

// Catches the control FIFO left behind by a run that a signal ended, which the next run
// with the same path refused ("File exists") and a writer then blocked on for good: the
// FIFO goes with the program however it ends, and a stale one is replaced at the start.
TEST_F(SimulatedProgramsTest, TheControlFifoGoesWithTheProgramAndAStaleOneIsReplaced)
{
    const std::filesystem::path control = run.Inside("control");
    const std::vector<std::string> path{"ORU_SIMULATED_FIFO=/tmp/control"};
    const auto gone = [&] {
        for (int i = 0; i < 250 && std::filesystem::exists(std::filesystem::symlink_status(control)); ++i)
            std::this_thread::sleep_for(20ms);
        return !std::filesystem::exists(std::filesystem::symlink_status(control));
    };
    ASSERT_EQ(0, mkfifo(control.c_str(), 0600)) << "a FIFO that no program reads";
    for (const int signal : {SIGTERM, SIGINT}) {
        SimulatedRun keys(folder);
        keys.Start(ORU_KEYS, {}, "A", "", false, path);
        ASSERT_TRUE(keys.WaitForText("simulated USB: control FIFO /tmp/control\n", true)) << keys.Ending(std::nullopt);
        ASSERT_TRUE(keys.WaitStarted(1)) << keys.Ending(std::nullopt);
        const int writer = open(control.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(writer, 0) << "no program reads the FIFO";
        const std::string press = "press 1 3\n";
        ASSERT_EQ(static_cast<ssize_t>(press.size()), write(writer, press.data(), press.size()));
        close(writer);
        ASSERT_TRUE(keys.WaitForOutput(" ATLI    P")) << "the FIFO in use\n" << keys.Ending(std::nullopt);
        ASSERT_EQ(0, kill(keys.Pid(), signal));
        const std::optional<int> status = keys.Finish();
        ASSERT_TRUE(status.has_value()) << keys.Ending(status);
        EXPECT_TRUE(gone()) << "the FIFO stayed after signal " << signal;
        EXPECT_EQ(std::string::npos, keys.Error().find("File exists")) << keys.Error();
        ASSERT_EQ(0, mkfifo(control.c_str(), 0600)) << "left as a killed run leaves it";
    }
    run.Start(ORU_DISCOVER, {}, "", "", false, path);
    const std::optional<int> status = run.Finish();
    ASSERT_TRUE(SimulatedRun::Exited(status, 0)) << run.Ending(status);
    EXPECT_NE(std::string::npos, run.Error().find("simulated USB: control FIFO /tmp/control\n")) << run.Error();
    EXPECT_TRUE(gone()) << "the FIFO stayed after the program's own end";
}

// Key 3 of the type A module pressed and released at given times: a 'P' and
// an 'R' line for it; Escape ends the program with 0.
TEST_F(SimulatedProgramsTest, KeysPrintsTheScriptedPressesAndEndsOnEscape)
{
    run.Start(ORU_KEYS, {}, "A", "at 4000 press 1 3\nat 4300 release 1 3\n");
    ASSERT_TRUE(run.WaitForOutput(" R ")) << run.Ending(std::nullopt);
    run.Keys("\033");
    const std::optional<int> status = run.Finish();
    ASSERT_TRUE(SimulatedRun::Exited(status, 0)) << run.Ending(status);
    const std::string output = run.Output();
    EXPECT_NE(std::string::npos, output.find("handle   MODU 012345678901234\n")) << output;
    EXPECT_NE(std::string::npos, output.find(" ATLI    P")) << output;
    EXPECT_NE(std::string::npos, output.find(" ATLI    R")) << output;
}

// A module replugged under a running program is started again (notifications
// on), so that its keys reach the program.
TEST_F(SimulatedProgramsTest, KeysOfARepluggedModuleReachTheRunningProgram)
{
    run.Start(ORU_KEYS, {}, "A,B");
    ASSERT_TRUE(run.WaitStarted(2)) << run.Ending(std::nullopt);
    run.Fifo("unplug 2");
    ASSERT_TRUE(run.WaitForRecord("unplug 2"));
    const std::size_t unplugged = run.Record().size();
    run.Fifo("plug 2");
    ASSERT_TRUE(run.WaitStarted(2, unplugged)) << "the replugged module was not started\n" << run.Ending(std::nullopt);
    run.Fifo("press 2 1");
    run.Fifo("release 2 1");
    EXPECT_TRUE(run.WaitForOutput(" BTRI  R")) << run.Ending(std::nullopt);
    EXPECT_NE(std::string::npos, run.Output().find(" BTRI  P")) << run.Output();
    run.Keys("\033");
    const std::optional<int> status = run.Finish();
    EXPECT_TRUE(SimulatedRun::Exited(status, 0)) << run.Ending(status);
}

// In monitoring mode discover keeps running across an unplug and ends on a
// key of the module plugged in again.
TEST_F(SimulatedProgramsTest, DiscoverMonitoringEndsOnAKeyOfARepluggedModule)
{
    run.Start(ORU_DISCOVER, {"monitoring"});
    ASSERT_TRUE(run.WaitStarted(3)) << run.Ending(std::nullopt);
    run.Fifo("unplug 3");
    ASSERT_TRUE(run.WaitForRecord("unplug 3"));
    const std::size_t unplugged = run.Record().size();
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(run.Running()) << run.Ending(std::nullopt);
    run.Fifo("plug 3");
    ASSERT_TRUE(run.WaitStarted(3, unplugged)) << run.Ending(std::nullopt);
    run.Fifo("press 3 0");
    const std::optional<int> status = run.Finish();
    EXPECT_TRUE(SimulatedRun::Exited(status, 0)) << run.Ending(status);
}

// leds walks its colours over the LED modules until key 0: then every LED
// group of every module was last written dark.
TEST_F(SimulatedProgramsTest, LedsEndWithEveryLedDark)
{
    run.Start(ORU_LEDS, {});
    ASSERT_TRUE(run.WaitStarted(2)) << run.Ending(std::nullopt);
    ASSERT_TRUE(run.WaitForRecord("out 2 00 00 0F", 0)) << run.Ending(std::nullopt);
    std::this_thread::sleep_for(300ms);
    run.Fifo("press 2 0");
    const std::optional<int> status = run.Finish();
    ASSERT_TRUE(SimulatedRun::Exited(status, 0)) << run.Ending(status);
    const auto last = LastLeds(run.Reports());
    ASSERT_FALSE(last.empty());
    bool lit = false;
    for (const Written& report : run.Reports())
        lit = lit || (report.bytes.size() > 3 && report.bytes[0] == 0x00 && !Dark(report.bytes));
    EXPECT_TRUE(lit) << "the walk lit no LED";
    for (const auto& [where, report] : last)
        EXPECT_TRUE(Dark(report)) << "module " << where.first << " group " << where.second;
}

// A module unplugged while the walk writes its LEDs and plugged in again:
// the program keeps running, the module gets LED writes again, and key 0
// still ends it with every LED dark.
TEST_F(SimulatedProgramsTest, LedsKeepRunningAcrossAnUnplugDuringTheWalk)
{
    run.Start(ORU_LEDS, {}, "E,A,B");
    ASSERT_TRUE(run.WaitForRecord("out 3 00 00")) << run.Ending(std::nullopt);
    run.Fifo("unplug 3");
    ASSERT_TRUE(run.WaitForRecord("unplug 3"));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(run.Running()) << run.Ending(std::nullopt);
    const std::size_t unplugged = run.Record().size();
    run.Fifo("plug 3");
    ASSERT_TRUE(run.WaitStarted(3, unplugged)) << run.Ending(std::nullopt);
    EXPECT_TRUE(run.WaitForRecord("out 3 00 0", unplugged)) << "no LED write after the replug";
    run.Fifo("press 2 0");
    const std::optional<int> status = run.Finish();
    ASSERT_TRUE(SimulatedRun::Exited(status, 0)) << run.Ending(status);
    for (const auto& [where, report] : LastLeds(run.Reports()))
        EXPECT_TRUE(Dark(report)) << "module " << where.first << " group " << where.second;
}

// keycaps shows its layout's icons on the icon modules ([01][05] icon
// reports) and toggles an icon key's icon when it is pressed.
TEST_F(SimulatedProgramsTest, KeycapsShowsItsLayoutAndTogglesAnIcon)
{
    run.Start(ORU_KEYCAPS, {}, "", "", true);
    ExpectLayoutAndIconToggle(run);
}

// The workbench runs its layouts on the icon modules and toggles an icon
// key's icon, with its web server on the run's own loopback.
TEST_F(SimulatedProgramsTest, WorkbenchShowsItsLayoutOnTheIconModules)
{
    // The public web services read the OS and product version files.
    std::filesystem::create_directories(run.Inside("share"));
    std::ofstream(run.Inside("os-version")) << "4.2.0.1\n";
    std::ofstream(run.Inside("share/version.txt")) << "2.5.0.0\n";
    run.Start(ORU_WORKBENCH, {}, "", "", true, {"osVersionFilePath=/tmp/os-version", "PREFIX=/tmp"});
    ExpectLayoutAndIconToggle(run);
}

// Catches a dead dial: the programs ask for a brake and drop the steps until the module
// reports it, which the simulated module never did. A turn through the FIFO reaches the
// dial line of dial, mixed and workbench (the jog is the fifth default module).
TEST_F(SimulatedProgramsTest, FifoTurnsReachTheDialPrograms)
{
    for (const char* program : {ORU_DIAL, ORU_MIXED, ORU_WORKBENCH}) {
        PrivateTmp own{"simulated-dial"};
        SimulatedRun dial{own};
        const bool workbench = std::string(program) == ORU_WORKBENCH;
        if (workbench) {
            // Its web server on its own loopback, and the version files its services read.
            std::filesystem::create_directories(dial.Inside("share"));
            std::ofstream(dial.Inside("os-version")) << "4.2.0.1\n";
            std::ofstream(dial.Inside("share/version.txt")) << "2.5.0.0\n";
            dial.Start(program, {}, "", "", true, {"osVersionFilePath=/tmp/os-version", "PREFIX=/tmp"});
        } else {
            dial.Start(program, {});
        }
        ASSERT_TRUE(dial.WaitStarted(5)) << program << '\n' << dial.Ending(std::nullopt);
        dial.Fifo("turn 5 3");
        EXPECT_TRUE(dial.WaitForOutput(" Brake ")) << program << " shows no dial line\n"
                                                   << dial.Ending(std::nullopt);
        dial.Keys("\033");
        const std::optional<int> status = dial.Finish();
        EXPECT_TRUE(SimulatedRun::Exited(status, 0)) << program << '\n' << dial.Ending(status);
    }
}

// Skivel writes the pack into the flash of the three OLED modules (kept in
// image files), and a second run finds it in place and writes nothing.
TEST_F(SimulatedProgramsTest, SkivelWritesThePackAndASecondRunFindsItInPlace)
{
    Oru::Testing::PackLayout layout;
    // One icon sector and no screens: the header and that sector are written.
    layout.iconsCount = 10;
    layout.screensCount = 0;
    layout.names = {"simulated"};
    const std::vector<uint8_t> pack = Oru::Testing::PackBytes(layout);
    Oru::Testing::WriteBytes(run.Inside("oled.pack"), pack);
    const std::string scenario = "flash 2 /tmp/flash2.bin\nflash 3 /tmp/flash3.bin\nflash 4 /tmp/flash4.bin\n";

    run.Start(ORU_SKIVEL, {"/tmp/oled.pack"}, "", scenario);
    std::optional<int> status = run.Finish();
    ASSERT_TRUE(SimulatedRun::Exited(status, 0)) << run.Ending(status);
    EXPECT_NE(std::string::npos, run.Output().find("Updating Oled Icons, 100%")) << run.Output();
    std::ifstream progress(run.Inside("progress.txt"));
    EXPECT_EQ("Updating Oled Icons, 100%",
              std::string(std::istreambuf_iterator<char>(progress), std::istreambuf_iterator<char>()));
    for (const int module : {2, 3, 4}) {
        EXPECT_LT(0u, run.Count("out " + std::to_string(module) + " 05 00")) << "module " << module;
        std::ifstream image(run.Inside("flash" + std::to_string(module) + ".bin"), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(image), std::istreambuf_iterator<char>()};
        ASSERT_GE(bytes.size(), 2 * Oru::Testing::PackSectorSize) << "module " << module;
        EXPECT_EQ(std::string(pack.begin(), pack.begin() + 4096), bytes.substr(4096, 4096))
            << "the header sector of module " << module;
    }

    SimulatedRun second(folder);
    second.Start(ORU_SKIVEL, {"/tmp/oled.pack"}, "", scenario);
    status = second.Finish();
    ASSERT_TRUE(SimulatedRun::Exited(status, 0)) << second.Ending(status);
    EXPECT_EQ(std::string::npos, second.Output().find("Updating")) << second.Output();
    for (const int module : {2, 3, 4}) {
        EXPECT_EQ(0u, second.Count("out " + std::to_string(module) + " 05 00")) << "module " << module;
        EXPECT_EQ(0u, second.Count("out " + std::to_string(module) + " 05 01")) << "module " << module;
    }
}

// Tarnwick validates one sector of every module with a flash (erase, pattern,
// CRC, read back) and ends after the last validation.
TEST_F(SimulatedProgramsTest, TarnwickValidatesASectorOfEveryFlashModule)
{
    run.Start(ORU_TARNWICK, {"sector", "127", "count", "1"});
    const std::optional<int> status = run.Finish(120s);
    ASSERT_TRUE(SimulatedRun::Exited(status, 0)) << run.Ending(status);
    for (const int module : {2, 3, 4}) {
        const std::string prefix = "out " + std::to_string(module);
        EXPECT_EQ(1u, run.Count(prefix + " 05 01 03 7F 00 01")) << "erase of module " << module;
        EXPECT_LT(0u, run.Count(prefix + " 05 00 3D 7F 00")) << "write of module " << module;
        EXPECT_EQ(1u, run.Count(prefix + " 05 02 02 7F 00")) << "CRC of module " << module;
        EXPECT_LT(0u, run.Count(prefix + " 05 03 05 7F 00")) << "read of module " << module;
    }
    EXPECT_EQ(0u, run.Count("out 1 05")) << "the module without a flash";
}

// Catches a stuck sector that leaves Tarnwick silent with status 0 (its reports went to the
// uninstalled logger only): each failure of module 3's sector 127 is a line naming the
// module and the sector, the run ends non-zero, and the other modules report nothing.
TEST_F(SimulatedProgramsTest, TarnwickReportsAStuckSectorAndFails)
{
    run.Start(ORU_TARNWICK, {"sector", "127", "count", "1"}, "", "stuck 3 127\n");
    const std::optional<int> status = run.Finish(120s);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << run.Ending(status);
    const std::string& out = run.Output();
    EXPECT_NE(std::string::npos, out.find(" sector 127 crc 0x")) << out;
    EXPECT_NE(std::string::npos, out.find(" Read job finished on sector: 127. Read data not equal to written data\n"))
        << out;
    std::size_t lines = 0;
    for (std::size_t at = out.find("127"); at != std::string::npos; at = out.find("127", at + 1))
        ++lines;
    EXPECT_EQ(2u, lines) << "one line per failure of the stuck module only:\n" << out;
}

// twinkle blinks every LED white (each LED report all one colour, or dark)
// once a second; a module key switches the rhythm to 100 ms.
TEST_F(SimulatedProgramsTest, TwinkleBlinksEveryLedWhiteAndAKeyQuickensIt)
{
    run.Start(ORU_TWINKLE, {}, "A");
    ASSERT_TRUE(run.WaitStarted(1)) << run.Ending(std::nullopt);
    const auto groupReports = [&] {
        std::vector<std::vector<int>> reports;
        for (const Written& report : run.Reports()) {
            if (report.module == 1 && report.bytes.size() > 3 && report.bytes[0] == 0x00 && report.bytes[1] == 0x00)
                reports.push_back(report.bytes);
        }
        return reports;
    };
    std::this_thread::sleep_for(2500ms);
    const std::size_t slow = groupReports().size();
    run.Fifo("press 1 0");
    run.Fifo("release 1 0");
    std::this_thread::sleep_for(300ms);
    const std::size_t pressed = groupReports().size();
    std::this_thread::sleep_for(1000ms);
    const std::size_t fast = groupReports().size() - pressed;
    run.Keys("\033");
    const std::optional<int> status = run.Finish();
    ASSERT_TRUE(SimulatedRun::Exited(status, 0)) << run.Ending(status);
    EXPECT_LE(2u, slow);
    EXPECT_LE(slow + 3, fast) << "the rhythm did not quicken";
    bool lit = false;
    for (const std::vector<int>& report : groupReports()) {
        const std::size_t end = std::min<std::size_t>(report.size(), 3u + static_cast<std::size_t>(report[2]));
        const bool uniform = std::all_of(report.begin() + 3, report.begin() + static_cast<long>(end),
                                         [&](int byte) { return byte == report[3]; });
        EXPECT_TRUE(uniform) << "an LED of another colour";
        lit = lit || (uniform && report[3] != 0);
    }
    EXPECT_TRUE(lit);
}
