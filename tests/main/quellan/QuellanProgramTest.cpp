// The quellan program as built, on its fixed paths in a private mount namespace: the start, the serial number, the command line, the signals and the maintenance menu's key.
#include "LauncherMounts.h"

#include "support/ChildProcess.h"
#include "support/PrivateMounts.h"
#include "support/QmlProbe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

namespace fs = std::filesystem;

const char* const VersionLine = "PmxWYN 0.0.0.0 remote serial number: ";

class QuellanProgramTest : public ::testing::Test
{
protected:
    void SetUp() override { ORU_SKIP_WITHOUT_PRIVATE_MOUNTS(); }

    Oru::Testing::PrivateMountsChild Start(const std::vector<std::string>& words = {"-platform", "offscreen"}) const
    {
        return Oru::Testing::StartWithPrivateMounts(ORU_QUELLAN_PROGRAM, words, _mounts.Mounts(),
                                                    _mounts.Work().string(), _mounts.Environment());
    }

    // Started, then ended by `signal` once its start is logged and, when given, the
    // package tool was called with `toolCall`.
    Oru::Testing::ProgramRun RunUntilSignal(int signal, const std::string& toolCall = "")
    {
        const auto child = Start();
        EXPECT_TRUE(_mounts.WaitForLog(VersionLine)) << _mounts.Log();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!toolCall.empty() && !Called(toolCall) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(child.pid, signal);
        return Oru::Testing::FinishWithPrivateMounts(child, std::chrono::seconds(20));
    }

    bool Called(const std::string& arguments)
    {
        const auto calls = _mounts.Tool().Arguments();
        return std::find(calls.begin(), calls.end(), arguments) != calls.end();
    }

    // The option file of the maintenance menu, as it writes it (no line end).
    void WriteOptionFile(const char* name, const std::string& text) const
    {
        const fs::path path = _mounts.Temporary() / name;
        std::ofstream(path, std::ios::binary) << text;
        chmod(path.c_str(), 0644);
    }

    static bool DiedBy(const Oru::Testing::ProgramRun& run, int signal)
    {
        return run.status && WIFSIGNALED(*run.status) && WTERMSIG(*run.status) == signal;
    }

    static int ExitCode(const std::optional<int>& status)
    {
        return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    }

    // The lines of the message that starts with `first` up to the next message that
    // starts with `next`.
    static std::vector<std::string> LinesBetween(const std::string& log, const std::string& first,
                                                 const std::string& next)
    {
        std::vector<std::string> lines;
        std::istringstream stream(log);
        std::string line;
        bool inside = false;
        while (std::getline(stream, line)) {
            if (inside && line.rfind(next, 0) == 0)
                break;
            if (inside && !line.empty())
                lines.push_back(line);
            if (line.rfind(first, 0) == 0)
                inside = true;
        }
        return lines;
    }

    Oru::Testing::LauncherMounts _mounts;
};

// Without i2cdump the default serial number is handed over, exactly; nothing for the panel
// application's start is written; the banner has no version line; Qt's own platform option
// is no launcher option; the package tool asked is the stand-in.
TEST_F(QuellanProgramTest, StartsWithTheDefaultSerialNumberAndTheBannerAndWritesNoHandOver)
{
    const auto run = RunUntilSignal(SIGINT, "version oru-pmx-wyn-remote --installed");
    EXPECT_TRUE(DiedBy(run, SIGINT)) << run.error;
    EXPECT_EQ(Oru::Testing::LauncherMounts::Read(_mounts.Configuration() / "serial.txt"), "U000000");
    EXPECT_FALSE(fs::exists(_mounts.Configuration() / "serverip.txt"));
    EXPECT_FALSE(fs::exists(_mounts.Configuration() / "controller.txt"));

    const std::string log = _mounts.Log();
    const std::string banner = std::string(80, '=') +
                               "\n========================= First log after restart "
                               "==============================\n" +
                               std::string(80, '=') + "\nQuellan starting\n";
    EXPECT_THAT(log, StartsWith(banner));
    EXPECT_THAT(log, Not(HasSubstr(" version: ")));
    EXPECT_THAT(log, HasSubstr(std::string(VersionLine) + "U000000\n"));
    EXPECT_TRUE(Called("version oru-pmx-wyn-remote --installed"));
}

// The serial number read from the dump is handed over and named at Info on the logger "version".
TEST_F(QuellanProgramTest, TheSerialNumberComesFromTheEepromDump)
{
    _mounts.WriteLogConfiguration("%p %c - %m%n");
    _mounts.FakeI2cdump("     0  1  2  3  4  5  6\n00: 55 31 32 33 34 35 36    U123456\n");
    const auto run = RunUntilSignal(SIGINT);
    EXPECT_TRUE(DiedBy(run, SIGINT));
    EXPECT_EQ(Oru::Testing::LauncherMounts::Read(_mounts.Configuration() / "serial.txt"), "U123456");
    EXPECT_EQ(Oru::Testing::LauncherMounts::Read(_mounts.Root() / "i2c" / "i2cdump.args"),
              "-r 0x00-0x06 -y 2 0x50 b\n");
    EXPECT_THAT(_mounts.Log(), HasSubstr("\nINFO version - " + std::string(VersionLine) + "U123456\n"));
}

// Qt's parser refuses the option and ends the process before anything is written.
TEST_F(QuellanProgramTest, AnUnknownOptionEndsWithQtsMessageAndOneBeforeTheSerialNumber)
{
    std::ofstream(_mounts.Configuration() / "serial.txt") << "U999999";
    const auto run = Oru::Testing::FinishWithPrivateMounts(Start({"--nosuchoption"}), std::chrono::seconds(20));
    EXPECT_EQ(ExitCode(run.status), 1);
    EXPECT_THAT(run.error, HasSubstr("Unknown option 'nosuchoption'."));
    EXPECT_EQ(Oru::Testing::LauncherMounts::Read(_mounts.Configuration() / "serial.txt"), "U999999");
    EXPECT_THAT(_mounts.Log(), Not(HasSubstr(VersionLine)));
}

// SIGTERM: the signal, the trace of the main thread (resolved frames demangled, the others
// as backtrace_symbols gives them, main among them), the restart of the logging, and the
// death by the signal.
TEST_F(QuellanProgramTest, SigtermLogsTheTraceRestartsTheLoggingAndEndsByTheSignal)
{
    const auto run = RunUntilSignal(SIGTERM);
    EXPECT_TRUE(DiedBy(run, SIGTERM)) << run.error;
    const std::string log = _mounts.Log();
    const auto received = log.find("Signal received: SIGTERM \n");
    const auto trace = log.find("Stack trace: \n");
    const auto flushed = log.find("Devire : Logs flushed and restarted\n");
    ASSERT_NE(received, std::string::npos) << log;
    ASSERT_NE(trace, std::string::npos);
    ASSERT_NE(flushed, std::string::npos);
    EXPECT_LT(received, trace);
    EXPECT_LT(trace, flushed);

    const auto frames = LinesBetween(log, "Stack trace: ", "Devire : ");
    ASSERT_FALSE(frames.empty());
    const std::regex demangled(R"(^/\S*\((.*)\) \[0x[0-9a-f]+\]$)");
    int resolved = 0;
    bool mainFrame = false;
    for (const std::string& frame : frames) {
        std::smatch match;
        if (std::regex_match(frame, match, demangled) && match[1].str().find("+0x") == std::string::npos)
            ++resolved;
        if (frame.find("(main+0x") != std::string::npos)
            mainFrame = true;
    }
    EXPECT_GT(resolved, 0) << log.substr(trace);
    EXPECT_TRUE(mainFrame) << log.substr(trace);
}

TEST_F(QuellanProgramTest, SigintLogsItsMessageWithoutATraceAndEndsByTheSignal)
{
    const auto run = RunUntilSignal(SIGINT);
    EXPECT_TRUE(DiedBy(run, SIGINT));
    const std::string log = _mounts.Log();
    EXPECT_THAT(log, HasSubstr("Signal received: SIGINT \n"));
    EXPECT_THAT(log, Not(HasSubstr("Stack trace: ")));
    EXPECT_THAT(log, Not(HasSubstr("Call default handler")));
}

// The maintenance menu's option files as it writes them are read without complaint, and
// Ctrl+Alt+D on the welcome page hands over to it with 8 and no file for the panel
// application.
TEST_F(QuellanProgramTest, TheMaintenanceKeyEndsWithEightAfterTheMenusOptionFiles)
{
    WriteOptionFile("controller.txt", " --testDriver true --webServer true");
    WriteOptionFile("qml.txt", "--scale 2.220000 --frameRate true");
    // The probe hands the test's own environment on: its PATH, for once, is the run's.
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", _mounts.Environment().front().substr(5).c_str(), 1);
    Oru::Testing::QmlProbeRun probe(ORU_QUELLAN_PROGRAM, {}, _mounts.Work().string(), _mounts.Mounts());
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(probe.Started());
    const auto report =
        probe.WaitFor([](const auto& values) { return values.count("devireWindow.welcomePage.visible") > 0; },
                      std::chrono::seconds(30));
    ASSERT_EQ(report.count("devireWindow.welcomePage.visible"), 1u) << probe.Error() << _mounts.Log();
    probe.Key("devireWindow.welcomePage", "Ctrl+Alt+D");
    EXPECT_EQ(ExitCode(probe.Wait(std::chrono::seconds(20))), 8) << probe.Error();
    EXPECT_FALSE(fs::exists(_mounts.Configuration() / "serverip.txt"));
    EXPECT_FALSE(fs::exists(_mounts.Configuration() / "controller.txt"));
    EXPECT_THAT(probe.Error(), Not(HasSubstr("Unknown option")));
    const std::string log = _mounts.Log();
    EXPECT_THAT(log, Not(HasSubstr("ignored")));
    EXPECT_THAT(log, HasSubstr("Quellan: STOPPING\n"));
}

// The steps over a root whose Initialize throws: the engine goes first, the exception's text
// alone is the one Error on "main", the result is 0 and nothing is handed over.
TEST_F(QuellanProgramTest, AnExceptionFromInitializeIsLoggedOnceAndTheResultIsZero)
{
    _mounts.WriteLogConfiguration("%p %c - %m%n");
    const auto run = Oru::Testing::RunWithPrivateMounts(ORU_QUELLAN_STEPS_PROBE, {}, _mounts.Mounts(),
                                                        _mounts.Work().string(), std::chrono::seconds(30),
                                                        _mounts.Environment());
    EXPECT_EQ(ExitCode(run.status), 0) << run.error;
    EXPECT_EQ(run.output, "ENGINE GONE\nRESULT 0\n");
    std::vector<std::string> errors;
    std::istringstream log(_mounts.Log());
    for (std::string line; std::getline(log, line);)
        if (line.rfind("ERROR main - ", 0) == 0)
            errors.push_back(line);
    EXPECT_THAT(errors, ::testing::ElementsAre("ERROR main - no serial number today")) << _mounts.Log();
    for (const char* file : {"serial.txt", "serverip.txt", "controller.txt"})
        EXPECT_FALSE(fs::exists(_mounts.Configuration() / file)) << file;
}

} // namespace
