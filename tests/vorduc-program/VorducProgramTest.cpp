// The vorduc program as a user runs it, on the libusb stand-in: help, version, the icon list, waiting for modules, the plain run's packets, screens, T-bar, reset, selection, the interactive mode and its endings.
#include "VorducRun.h"

#include "support/TextFiles.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

namespace Oru::Testing {
namespace {

using namespace std::chrono_literals;

const char* const NoModule = "No remote module connected with usb and ready.\n";
// A module list without a valid letter: the stand-in has no module.
const char* const NoModules = "X";

std::string Hex(const std::vector<int>& bytes, std::size_t from, std::size_t count)
{
    std::string text;
    char digits[4];
    for (std::size_t i = from; i < from + count && i < bytes.size(); ++i) {
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        text += (text.empty() ? "" : " ") + std::string(digits);
    }
    return text;
}

// The stand-in's key number of a key index of the notifications: its first
// five keys are indices 0 to 4 and the others follow from index 8; an E
// module's keys all start at index 8.
std::string StandInKey(bool moduleE, int index)
{
    return std::to_string(moduleE ? index - 8 : index < 5 ? index : index - 3);
}

// " 00" `count` times.
std::string Zeros(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += " 00";
    return text;
}

// The reports of `module` in order, each cut to the length of the expected one it is compared with.
bool InOrder(const std::vector<VorducReport>& reports, int module, const std::vector<std::string>& expected,
             std::string& seen)
{
    std::size_t next = 0;
    for (const VorducReport& report : reports) {
        if (report.module != module)
            continue;
        seen += Hex(report.bytes, 0, 8) + "\n";
        if (next < expected.size() && VorducRun::Begins(report, expected[next]))
            ++next;
    }
    return next == expected.size();
}

class VorducProgramTest : public ::testing::Test
{
protected:
    void SetUp() override { ORU_SKIP_WITHOUT_PRIVATE_MOUNTS(); }

    VorducRun run{"vorduc-program"};
};

// help, version and the icon list answer without touching USB: the stand-in
// is never made, so it names no control FIFO on standard error.
TEST_F(VorducProgramTest, HelpVersionAndIconListNeedNoUsb)
{
    struct Case
    {
        std::vector<std::string> words;
        std::size_t lines;
    };
    for (const Case& words : {Case{{"-version"}, 1}, Case{{"/?", "-version"}, 37}, Case{{"--HELP"}, 37},
                              Case{{"-log_embeddedIcons"}, 217}}) {
        VorducRun program{"vorduc-program"};
        program.Start(words.words, "A");
        const std::optional<int> status = program.Finish();
        ASSERT_TRUE(VorducRun::Exited(status, 0)) << program.Ending(status);
        const std::string output = program.Output();
        const std::vector<std::string> lines = Lines(output);
        EXPECT_EQ(words.lines, lines.size()) << words.words[0];
        EXPECT_EQ("", program.Error()) << words.words[0];
        if (words.words[0] == "-version") {
            EXPECT_EQ("1.0.0\n", output);
        }
        if (words.lines == 37) {
            EXPECT_EQ("vorduc", lines.front());
            EXPECT_EQ("options:", lines[1]);
            EXPECT_EQ("  /validateFlash                   validate flash: erase flash, do CRC, write flash and do CRC",
                      lines[35]);
            EXPECT_EQ("", lines[36]);
            EXPECT_EQ("  /w wait                          wait device connexion.", lines[34]);
            EXPECT_EQ("  /convert                         convert input icons/screens  /write                     "
                      "      write default icons and screens to device flash.",
                      lines[19]);
            EXPECT_EQ("  /writeScreens                    write default screens in specified sector range [247,254].",
                      lines[21]);
            EXPECT_EQ("  /s /screen:<integer>             set full screen specified by index [0,3].", lines[22]);
        }
        if (words.lines == 217) {
            EXPECT_EQ(0u, lines[0].rfind("   0 0x", 0)) << lines[0];
            EXPECT_NE(std::string::npos, lines[0].find(" 48x16 4 empty")) << lines[0];
            EXPECT_EQ(0u, lines[100].rfind("  100 0x", 0)) << lines[100];
            const std::string last = lines[216];
            EXPECT_EQ(" 48x16 4 CAM_L_Selected", last.substr(last.size() - 23)) << last;
        }
    }
}

TEST_F(VorducProgramTest, NoModuleEndsWithTheMessageAnd255)
{
    run.Start({}, NoModules);
    const std::optional<int> status = run.Finish();
    ASSERT_TRUE(VorducRun::Exited(status, 255)) << run.Ending(status);
    EXPECT_EQ(1u, VorducRun::Occurrences(run.Error(), NoModule)) << run.Error();
}

TEST_F(VorducProgramTest, VerboseShowsTheBannerFirst)
{
    run.Start({"-verbose"}, NoModules);
    const std::optional<int> status = run.Finish();
    ASSERT_TRUE(VorducRun::Exited(status, 255)) << run.Ending(status);
    EXPECT_EQ(0u, run.Output().rfind("vorduc 1.0.0\n", 0)) << run.Output();
}

// -w:2: three tries, one second apart, then 255.
TEST_F(VorducProgramTest, WaitCountTriesAgainEachSecond)
{
    run.Start({"-w:2"}, NoModules);
    std::vector<VorducRun::Clock::time_point> seen;
    for (std::size_t count = 1; count <= 3; ++count) {
        ASSERT_TRUE(run.WaitForText(NoModule, true, count)) << run.Ending(std::nullopt);
        seen.push_back(VorducRun::Clock::now());
    }
    const std::optional<int> status = run.Finish();
    ASSERT_TRUE(VorducRun::Exited(status, 255)) << run.Ending(status);
    EXPECT_EQ(3u, VorducRun::Occurrences(run.Error(), NoModule));
    EXPECT_GE(seen[1] - seen[0], 900ms);
    EXPECT_GE(seen[2] - seen[1], 900ms);
}

// -w alone tries until RETURN arrives, then ends with 0.
TEST_F(VorducProgramTest, WaitWithoutCountEndsOnReturn)
{
    run.Start({"-w"}, NoModules);
    ASSERT_TRUE(run.WaitForText(NoModule, true, 3)) << run.Ending(std::nullopt);
    run.Keys("\n");
    const std::optional<int> status = run.Finish(10s);
    ASSERT_TRUE(VorducRun::Exited(status, 0)) << run.Ending(status);
}

// The plain run on one A module: bring-up, layout 0 and one flush of the pending changes.
TEST_F(VorducProgramTest, PlainRunShowsLayoutZeroAndFlushesOnce)
{
    run.Start({}, "A");
    const std::optional<int> status = run.Finish();
    ASSERT_TRUE(VorducRun::Exited(status, 0)) << run.Ending(status);
    EXPECT_NE(std::string::npos, run.Output().find("Icons Layout 0 Legacy Default\n")) << run.Output();
    std::string seen;
    EXPECT_TRUE(InOrder(run.Reports(), 1,
                        {"06 03 02 FF FF", "04 00 00", "06 05 01 01", "06 03 02 FF FF",
                         "00 00 18" + Zeros(24), "00 01 24" + Zeros(36),
                         "01 07 02 00", "01 05 28 90 00 6E 00", "06 04 00"},
                        seen))
        << seen;
    const std::vector<VorducReport> icons = run.ReportsOf(1, "01 05 28");
    ASSERT_EQ(1u, icons.size()) << seen;
    EXPECT_EQ("6C 00", Hex(icons[0].bytes, 41, 2));
    EXPECT_EQ(0u, run.ReportsOf(1, "08").size());
}

TEST_F(VorducProgramTest, JogGetsTheBrakeOffAtBringUp)
{
    run.Start({}, "A,D");
    const std::optional<int> status = run.Finish();
    ASSERT_TRUE(VorducRun::Exited(status, 0)) << run.Ending(status);
    std::string seen;
    EXPECT_TRUE(InOrder(run.Reports(), 2, {"06 03 02 FF FF", "04 00 00", "08 00 00", "06 05 01 01"}, seen)) << seen;
}

TEST_F(VorducProgramTest, TestModeOnlyIdentifies)
{
    run.Start({"-test"}, "A");
    const std::optional<int> status = run.Finish();
    ASSERT_TRUE(VorducRun::Exited(status, 0)) << run.Ending(status);
    EXPECT_EQ(0u, VorducRun::Occurrences(run.Error(), NoModule)) << run.Error();
    const std::vector<VorducReport> reports = run.Reports();
    ASSERT_EQ(2u, reports.size()) << run.Ending(status);
    EXPECT_TRUE(VorducRun::Begins(reports[0], "06 03 02 FF FF"));
    EXPECT_TRUE(VorducRun::Begins(reports[1], "04 00 00"));
}

TEST_F(VorducProgramTest, ScreenOptionShowsTheFullScreen)
{
    run.Start({"-s:2"}, "A");
    const std::optional<int> status = run.Finish();
    ASSERT_TRUE(VorducRun::Exited(status, 0)) << run.Ending(status);
    std::string seen;
    EXPECT_TRUE(InOrder(run.Reports(), 1, {"01 07 02 00", "01 00 01 02"}, seen)) << seen;
    EXPECT_EQ(0u, run.ReportsOf(1, "01 05").size()) << seen;
    EXPECT_NE(std::string::npos, run.Output().find(" A TLISetScreen(2)\n")) << run.Output();
}

TEST_F(VorducProgramTest, ResetEndsWithOne)
{
    run.Start({"-reset"}, "A");
    const std::optional<int> status = run.Finish();
    ASSERT_TRUE(VorducRun::Exited(status, 1)) << run.Ending(status);
    EXPECT_EQ(1u, run.ReportsOf(1, "03 00 00").size());
    EXPECT_NE(std::string::npos, run.Output().find(" A TLI Reset\n")) << run.Output();
}

// A selection that matches no module: the module is rejected and nothing is ready.
TEST_F(VorducProgramTest, ResetOfAnotherTypeRejectsTheModule)
{
    run.Start({"-d:C", "-reset"}, "A");
    const std::optional<int> status = run.Finish();
    ASSERT_TRUE(VorducRun::Exited(status, 255)) << run.Ending(status);
    EXPECT_EQ(0u, run.Output().rfind("rejected ", 0)) << run.Output();
    EXPECT_NE(std::string::npos, run.Output().find(" A TLI\n")) << run.Output();
    EXPECT_EQ(1u, VorducRun::Occurrences(run.Error(), NoModule)) << run.Error();
    EXPECT_EQ(0u, run.ReportsOf(1, "03").size());
}

TEST_F(VorducProgramTest, ResetOfTheJogOnly)
{
    run.Start({"-d:jog", "-reset"}, "A,D");
    const std::optional<int> status = run.Finish();
    ASSERT_TRUE(VorducRun::Exited(status, 1)) << run.Ending(status);
    EXPECT_EQ(0u, run.ReportsOf(1, "03").size());
    EXPECT_EQ(1u, run.ReportsOf(2, "03 00 00").size());
    EXPECT_NE(std::string::npos, run.Output().find(" D TRI Reset\n")) << run.Output();
}

// Catches a device word of the help that selects no module ("10" took only the second
// kind of ten keys): each word resets exactly its modules, A, G, B, C, D, E and F being 1 to 7.
TEST_F(VorducProgramTest, EveryDeviceWordOfTheHelpSelectsItsModules)
{
    struct Case
    {
        const char* word;
        std::vector<int> modules;
    };
    for (const Case& selection : {Case{"tbar", {4}}, Case{"jog", {5}}, Case{"10", {1, 2, 6}}, Case{"7", {3}},
                                  Case{"F", {7}}, Case{"_all", {1, 2, 3, 4, 5, 6, 7}}}) {
        VorducRun program{"vorduc-program"};
        program.Start({std::string("-d:") + selection.word, "-reset"}, "A,G,B,C,D,E,F");
        const std::optional<int> status = program.Finish();
        ASSERT_TRUE(VorducRun::Exited(status, 1)) << selection.word << '\n' << program.Ending(status);
        for (int module = 1; module <= 7; ++module) {
            const bool selected = std::find(selection.modules.begin(), selection.modules.end(), module) !=
                                  selection.modules.end();
            EXPECT_EQ(selected ? 1u : 0u, program.ReportsOf(module, "03 00 00").size())
                << "-d:" << selection.word << " module " << module;
        }
    }
}

// Catches a firmware file that cannot be read found out only after every module was sent
// into its boot loader: the file is named with the cause, no module sees a packet, 2.
TEST_F(VorducProgramTest, AnUnreadableFirmwareFileIsRefusedBeforeAnyModuleIsTouched)
{
    struct Case
    {
        const char* option;
        const char* file;
        const char* cause;
    };
    for (const Case& bad : {Case{"-firmware:", "missing.hex", "No such file or directory"},
                            Case{"-firmware:", "fifo.hex", "not a regular file"},
                            Case{"-verify:", "fifo.hex", "not a regular file"},
                            Case{"-firmware:", "folder.hex", "not a regular file"}}) {
        VorducRun program{"vorduc-program"};
        std::filesystem::create_directories(program.Inside("folder.hex"));
        ASSERT_EQ(0, mkfifo(program.Inside("fifo.hex").c_str(), 0600));
        program.Start({bad.option + std::string("/tmp/") + bad.file}, "C");
        const std::optional<int> status = program.Finish(20s);
        ASSERT_TRUE(VorducRun::Exited(status, 2)) << bad.file << '\n' << program.Ending(status);
        EXPECT_EQ(std::string("/tmp/") + bad.file + ": " + bad.cause + "\n", program.Error());
        EXPECT_TRUE(program.Reports().empty()) << program.Ending(status);
    }
}

TEST_F(VorducProgramTest, BarValueGoesOutWithTheFinalFlush)
{
    run.Start({"-bar:50"}, "C");
    const std::optional<int> status = run.Finish();
    ASSERT_TRUE(VorducRun::Exited(status, 0)) << run.Ending(status);
    EXPECT_EQ(1u, run.ReportsOf(1, "01 04 01 32").size()) << run.Ending(status);
    EXPECT_NE(std::string::npos, run.Output().find("SetTBarScreen(50)\n")) << run.Output();
}

// -boot -info: the module is reset into its boot loader, waited for while it
// re-enumerates (the whole 30 s: no arrival is delivered meanwhile), listed in
// that state, and the run ends with 0.
TEST_F(VorducProgramTest, BootBringsTheModulesIntoTheBootLoaderAndLists)
{
    // Its wait of 30 seconds for the module, in seconds of the stand-in.
    run.environment = {ShortSeconds};
    run.Start({"-boot", "-info"}, "A");
    const std::optional<int> status = run.Finish(90s);
    ASSERT_TRUE(VorducRun::Exited(status, 0)) << run.Ending(status);
    EXPECT_EQ(1u, run.ReportsOf(1, "03 01 00").size()) << run.Ending(status);
    EXPECT_NE(std::string::npos, run.Output().find("waiting 1/1 module(s) ~30 seconds\n")) << run.Output();
    EXPECT_NE(std::string::npos, run.Output().find(" in BootLoader state\n")) << run.Output();
    EXPECT_EQ(0u, run.ReportsOf(1, "03 00 00").size());
}

// The flash validation ends the run by itself: the program does not wait for RETURN.
TEST_F(VorducProgramTest, FlashValidationStopsWhenDone)
{
    run.Start({"-validateFlash", "-sector:250", "-last:250"}, "A");
    const std::optional<int> status = run.Finish();
    ASSERT_TRUE(VorducRun::Exited(status, 0)) << run.Ending(status);
    EXPECT_NE(std::string::npos, run.Output().find("finished\n")) << run.Output();
    // The test pattern's picture, written into the current folder.
    EXPECT_TRUE(std::filesystem::exists(run.Inside("gradient.bmp")));
}

// Converting needs no module: the hint, no USB, 0.
TEST_F(VorducProgramTest, ConvertingWithoutWritingNeedsNoModule)
{
    std::filesystem::create_directories(run.Inside("out"));
    run.Start({"-dot", "-out:/tmp/out/", "-sector:2", "-last:1"}, "A");
    const std::optional<int> status = run.Finish();
    ASSERT_TRUE(VorducRun::Exited(status, 0)) << run.Ending(status);
    EXPECT_EQ(0u, run.Error().rfind("RETURN key on PC to stop application.\n", 0)) << run.Error();
    // The stand-in names its control FIFO when the program first calls it.
    EXPECT_EQ(std::string::npos, run.Error().find("simulated USB")) << run.Error();
    EXPECT_TRUE(run.Reports().empty());
}

// Values that are no numbers and an unknown module word: the error's text and 2.
TEST_F(VorducProgramTest, BadValuesEndWithTheirTextAndTwo)
{
    struct Case
    {
        std::vector<std::string> words;
        const char* text;
    };
    for (const Case& bad : {Case{{"-sector:abc"}, "option value is no number: abc\n"},
                            Case{{"-d:nothing"}, "nothing"}}) {
        VorducRun program{"vorduc-program"};
        program.Start(bad.words, "A");
        const std::optional<int> status = program.Finish();
        ASSERT_TRUE(VorducRun::Exited(status, 2)) << program.Ending(status);
        EXPECT_NE(std::string::npos, program.Error().find(bad.text)) << program.Error();
        EXPECT_TRUE(program.Reports().empty());
    }
}

// On a terminal of 5 columns the run stops before anything else with the width error.
TEST_F(VorducProgramTest, NarrowTerminalEndsWithTheWidthError)
{
    run.Start({}, "A", "", 5);
    const std::optional<int> status = run.Finish();
    ASSERT_TRUE(VorducRun::Exited(status, 2)) << run.Ending(status);
    EXPECT_EQ("width must be greater than 10\n", run.Error());
    EXPECT_TRUE(run.Reports().empty());
}

// The interactive mode on A, E, F, D and C modules (1 to 5), driven through the FIFO.
class VorducInteractiveTest : public VorducProgramTest
{
protected:
    // On a terminal, `terminal`, the handlers' lines can be watched as they come;
    // on a pipe they come at the end.
    void StartInteractive(bool terminal)
    {
        run.Start({"-interactive"}, "A,E,F,D,C", "", terminal ? 120 : 0);
        for (int module = 1; module <= 5; ++module)
            ASSERT_TRUE(run.WaitStarted(module)) << "module " << module << "\n" << run.Ending(std::nullopt);
        ASSERT_TRUE(run.WaitForText("RETURN key on PC to stop application.\n", true)) << run.Ending(std::nullopt);
        // The readers take their first notification as the state to compare with.
        std::this_thread::sleep_for(500ms);
    }
};

TEST_F(VorducInteractiveTest, KeysJogAndLeverAndReturnEndsWithZero)
{
    StartInteractive(true);

    // A key 8: LED 8 grey while held, then black; slot 1's icon toggled on press and release.
    run.Fifo("press 1 " + StandInKey(false, 8));
    ASSERT_TRUE(run.WaitForReport(1, "00 01 24 28 28 28")) << run.Ending(std::nullopt);
    ASSERT_TRUE(run.WaitForReport(1, "01 05 28 90 00 6F 00")) << run.Ending(std::nullopt);
    run.Fifo("release 1 " + StandInKey(false, 8));
    ASSERT_TRUE(run.WaitUntil(
        [&] {
            const std::vector<VorducReport> leds = run.ReportsOf(1, "00 01 24");
            return !leds.empty() && VorducRun::Begins(leds.back(), "00 01 24 00 00 00") && leds.size() >= 3;
        },
        20s))
        << run.Ending(std::nullopt);
    ASSERT_TRUE(run.WaitForReport(1, "01 05 28 90 00 6E 00", 2)) << run.Ending(std::nullopt);

    // E key 8: shift and LED 0.
    run.Fifo("press 2 " + StandInKey(true, 8));
    ASSERT_TRUE(run.WaitForReport(2, "00 00 18 28 28 28")) << run.Ending(std::nullopt);
    run.Fifo("release 2 " + StandInKey(true, 8));

    // E key 11 steps the screen of all modules.
    run.Fifo("press 2 " + StandInKey(true, 11));
    ASSERT_TRUE(run.WaitForText("SetScreen 0\n")) << run.Ending(std::nullopt);
    run.Fifo("release 2 " + StandInKey(true, 11));
    run.Fifo("press 2 " + StandInKey(true, 11));
    ASSERT_TRUE(run.WaitForText("SetScreen 1\n")) << run.Ending(std::nullopt);
    run.Fifo("release 2 " + StandInKey(true, 11));

    // F key 18 clears.
    run.Fifo("press 3 " + StandInKey(false, 18));
    ASSERT_TRUE(run.WaitForText("Clear\n")) << run.Ending(std::nullopt);
    run.Fifo("release 3 " + StandInKey(false, 18));

    // The lever while the last jog event reported brake 0: its value, "Brake", the jog's brake on, the bar.
    run.Fifo("lever 5 100");
    ASSERT_TRUE(run.WaitForText("Brake\n")) << run.Ending(std::nullopt);
    ASSERT_TRUE(run.WaitForReport(4, "08 01 00")) << run.Ending(std::nullopt);
    ASSERT_TRUE(run.WaitForReport(5, "01 04 01 64")) << run.Ending(std::nullopt);
    EXPECT_NE(std::string::npos, run.Output().find("100\n")) << run.Output();

    // A jog turn with the brake on: "Unbrake" and the brake off.
    const std::size_t brakesOff = run.ReportsOf(4, "08 00 00").size();
    run.Fifo("brake 4 1");
    run.Fifo("turn 4 1");
    ASSERT_TRUE(run.WaitForText("Unbrake\n")) << run.Ending(std::nullopt);
    ASSERT_TRUE(run.WaitForReport(4, "08 00 00", brakesOff + 1)) << run.Ending(std::nullopt);
    const std::string output = run.Output();
    const std::size_t firstJog = output.find("Elapsed: ");
    ASSERT_NE(std::string::npos, firstJog) << output;
    EXPECT_EQ(0u, output.compare(firstJog, 22, "Elapsed: 0 msec, brake")) << output.substr(firstJog, 60);

    run.Keys("\n");
    const std::optional<int> status = run.Finish(10s);
    ASSERT_TRUE(VorducRun::Exited(status, 0)) << run.Ending(status);
}

// A module unplugged and plugged again is reattached by the hot-plug callback, inside
// another module's transfer, and takes the packets sent to it again: E key 11 steps the
// screen of every module.
TEST_F(VorducInteractiveTest, RepluggedModuleTakesPacketsAgain)
{
    StartInteractive(false);
    run.Fifo("unplug 1");
    ASSERT_TRUE(run.WaitForText("Disconnected\n", true)) << run.Ending(std::nullopt);
    run.Fifo("plug 1");
    ASSERT_TRUE(run.WaitUntil(
        [&] {
            const std::string error = run.Error();
            return VorducRun::Occurrences(error, "connected\n") > VorducRun::Occurrences(error, "Disconnected\n");
        },
        20s))
        << run.Ending(std::nullopt);

    run.Fifo("press 2 " + StandInKey(true, 11));
    ASSERT_TRUE(run.WaitForReport(1, "01 00 01 00")) << run.Ending(std::nullopt);
    run.Fifo("release 2 " + StandInKey(true, 11));

    run.Keys("\n");
    const std::optional<int> status = run.Finish(10s);
    ASSERT_TRUE(VorducRun::Exited(status, 0)) << run.Ending(status);
}

// SIGTERM: the modules are stopped and the output flushed, then the signal ends the process.
TEST_F(VorducInteractiveTest, TermEndsBySignalAfterStopping)
{
    StartInteractive(false);
    // F key 18: its LED grey (LED 18, the eleventh of its group) and "Clear", still in the output's buffer.
    run.Fifo("press 3 " + StandInKey(false, 18));
    ASSERT_TRUE(run.WaitUntil(
        [&] {
            for (const VorducReport& report : run.ReportsOf(3, "00 01 24")) {
                if (Hex(report.bytes, 33, 3) == "28 28 28")
                    return true;
            }
            return false;
        },
        20s))
        << run.Ending(std::nullopt);
    ASSERT_EQ(0, kill(run.Pid(), SIGTERM));
    const std::optional<int> status = run.Finish(10s);
    ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << run.Ending(status);
    EXPECT_NE(std::string::npos, run.Output().find("Icons Layout 0 Legacy Default\n")) << run.Output();
    EXPECT_NE(std::string::npos, run.Output().find("Clear\n")) << run.Output();
}

} // namespace
} // namespace Oru::Testing
