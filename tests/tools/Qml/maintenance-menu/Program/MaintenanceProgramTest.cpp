// The menu program as built, a child process in a private mount namespace with temporary
// folders over /tmp, /media and /etc/init.d and stand-ins for i2cdump, pidof and reboot first
// on PATH: its exit codes, the option files it leaves, its refusals, a signal, and a user's
// keys, clicks and swipes under the QML probe.
#include "support/PrivateMounts.h"
#include "support/QmlProbe.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <locale.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using Oru::Testing::BindMount;
using Oru::Testing::QmlProbeRun;
using Oru::Testing::ReadFile;
using Oru::Testing::TemporaryFolder;
using ::testing::HasSubstr;

namespace {

constexpr const char* Untouched = "untouched";

class MaintenanceProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
        for (const char* name : {"media", "init.d"})
            std::filesystem::create_directories(folder.Path() / name);
        for (const char* name : {"stubs", "runtime"})
            std::filesystem::create_directories(tmp / name);
        std::filesystem::permissions(tmp / "runtime", std::filesystem::perms::owner_all);
        Stub("i2cdump", "printf 'U654321\\n'");
        // No service runs.
        Stub("pidof", "exit 1");
        Stub("reboot", "echo reboot \"$@\" >> /tmp/rebooted");
        std::ofstream(Tmp("controller.txt")) << Untouched;
        std::ofstream(Tmp("qml.txt")) << Untouched;
        if (const char* path = std::getenv("PATH"))
            _previousPath = path;
        if (const char* output = std::getenv("QT_QPA_EGLFS_FB"))
            _previousOutput = output;
    }

    void TearDown() override
    {
        Restore("PATH", _previousPath);
        Restore("QT_QPA_EGLFS_FB", _previousOutput);
    }

    static void Restore(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    std::filesystem::path Tmp(const std::string& name) const { return tmp / name; }
    std::string Controller() const { return ReadFile(Tmp("controller.txt")); }
    std::string Qml() const { return ReadFile(Tmp("qml.txt")); }

    void Stub(const char* name, const std::string& body)
    {
        const auto path = Tmp(std::string("stubs/") + name);
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    std::vector<BindMount> Mounts() const
    {
        return {tmp.Mount(),
                {(folder.Path() / "media").string(), "/media"},
                {(folder.Path() / "init.d").string(), "/etc/init.d"}};
    }

    std::string StubPath() const { return "/tmp/stubs:" + _previousPath.value_or("/usr/bin:/bin"); }

    // The test's environment with the stand-ins first on PATH, offscreen, on the given output.
    std::vector<std::string> Environment(const char* output, const char* locale = nullptr) const
    {
        std::vector<std::string> environment;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string entry = *variable;
            for (const char* dropped : {"PATH=", "QT_QPA_EGLFS_FB=", "QT_QPA_PLATFORM=", "QT_QUICK_BACKEND=",
                                        "XDG_RUNTIME_DIR=", "LC_ALL=", "LD_PRELOAD="}) {
                if (entry.rfind(dropped, 0) == 0)
                    goto next;
            }
            environment.push_back(entry);
        next:;
        }
        environment.push_back("PATH=" + StubPath());
        environment.push_back("QT_QPA_PLATFORM=offscreen");
        environment.push_back("QT_QUICK_BACKEND=software");
        environment.push_back("XDG_RUNTIME_DIR=/tmp/runtime");
        if (output != nullptr)
            environment.push_back(std::string("QT_QPA_EGLFS_FB=") + output);
        if (locale != nullptr)
            environment.push_back(std::string("LC_ALL=") + locale);
        return environment;
    }

    Oru::Testing::ProgramRun Run(const std::string& program, const std::vector<std::string>& words, const char* output,
                                 const char* locale = nullptr)
    {
        return Oru::Testing::RunWithPrivateMounts(program, words, Mounts(), "", std::chrono::seconds(30),
                                                  Environment(output, locale));
    }

    // Under the QML probe, which takes the test's own environment.
    std::unique_ptr<QmlProbeRun> Probe(const std::vector<std::string>& words, const char* output)
    {
        setenv("PATH", StubPath().c_str(), 1);
        if (output != nullptr)
            setenv("QT_QPA_EGLFS_FB", output, 1);
        else
            unsetenv("QT_QPA_EGLFS_FB");
        auto run = std::make_unique<QmlProbeRun>(ORU_MAINTENANCE, words, "", Mounts());
        Restore("PATH", _previousPath);
        return run;
    }

    static QmlProbeRun::Report FirstReport(QmlProbeRun& run)
    {
        return run.WaitFor([](const QmlProbeRun::Report& report) { return !report.empty(); });
    }

    static int ExitCode(const std::optional<int>& status)
    {
        return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1000;
    }

    TemporaryFolder folder{"oru-menu-program"};
    // The program's /tmp.
    Oru::Testing::PrivateTmp tmp{"oru-menu-tmp"};

private:
    std::optional<std::string> _previousPath;
    std::optional<std::string> _previousOutput;
};

// A machine's decimal-comma locale, or null.
const char* DecimalCommaLocale()
{
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8"}) {
        if (locale_t locale = newlocale(LC_ALL_MASK, name, nullptr)) {
            freelocale(locale);
            return name;
        }
    }
    return nullptr;
}

// On HDMI the menu ends with 60 after its time-out and leaves the options for the launcher.
TEST_F(MaintenanceProgramTest, HdmiTimeOutWritesTheOptionFiles)
{
    const struct
    {
        std::vector<std::string> words;
        const char* locale;
        const char* controller;
        const char* qml;
    } cases[] = {
        {{"--frameRate", "true", "--testDriver", "true", "--webServer", "true"}, nullptr,
         " --testDriver true --webServer true", "--scale 1.000000 --frameRate true"},
        {{"-s", "2.22", "-t", "1"}, nullptr, "--trace true", "--scale 2.220000"},
        {{"-s", "2.22", "-t", "1"}, DecimalCommaLocale(), "--trace true", "--scale 2.220000"},
    };
    for (const auto& entry : cases) {
        if (&entry == &cases[2] && entry.locale == nullptr)
            continue;
        const auto run = Run(ORU_MAINTENANCE, entry.words, "/dev/fb2", entry.locale);
        EXPECT_EQ(ExitCode(run.status), 60) << run.error;
        EXPECT_EQ(Controller(), entry.controller);
        EXPECT_EQ(Qml(), entry.qml);
        EXPECT_THAT(run.output, HasSubstr("\x1b[2J\x1b[1;1H")) << "the terminal cleared at the end";
    }
}

// "-debug" and an option without its value: Qt's message, status 1, both files untouched.
TEST_F(MaintenanceProgramTest, RejectedCommandLines)
{
    const struct
    {
        const char* word;
        const char* message;
    } cases[] = {{"-debug", "Unknown options: d, e, b, u, g."}, {"-m", "Missing value after '-m'."}};
    for (const auto& entry : cases) {
        const auto run = Run(ORU_MAINTENANCE, {entry.word}, nullptr);
        EXPECT_EQ(ExitCode(run.status), 1) << entry.word;
        EXPECT_THAT(run.error, HasSubstr(entry.message));
        EXPECT_EQ(Controller(), Untouched);
        EXPECT_EQ(Qml(), Untouched);
    }
}

// On the TFT there is no time-out; SIGTERM ends the menu by that signal, the files untouched.
TEST_F(MaintenanceProgramTest, TerminationSignalWritesNothing)
{
    const auto child = Oru::Testing::StartWithPrivateMounts(ORU_MAINTENANCE, {}, Mounts(), "", Environment(nullptr));
    ASSERT_GT(child.pid, 0);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    int status = 0;
    EXPECT_EQ(waitpid(child.pid, &status, WNOHANG), 0) << "still running";
    kill(child.pid, SIGTERM);
    const auto run = Oru::Testing::FinishWithPrivateMounts(child);
    ASSERT_TRUE(run.status);
    EXPECT_TRUE(WIFSIGNALED(*run.status)) << run.error;
    if (WIFSIGNALED(*run.status)) {
        EXPECT_EQ(WTERMSIG(*run.status), SIGTERM);
    }
    EXPECT_THAT(run.error, HasSubstr("SIGTERM"));
    EXPECT_EQ(Controller(), Untouched);
    EXPECT_EQ(Qml(), Untouched);
}

// Escape ends the menu with 0 and rewrites both files, empty on the TFT with every option off.
TEST_F(MaintenanceProgramTest, EscapeQuits)
{
    auto run = Probe({}, nullptr);
    const QmlProbeRun::Report report = FirstReport(*run);
    ASSERT_FALSE(report.empty()) << run->Error();
    EXPECT_EQ(report.at("topBarTitle.text"), "Validation");
    EXPECT_EQ(report.at("maintenanceWindow.visibility"), "5") << "full screen on the TFT";
    run->Key("maintenanceWindow", "Escape");
    EXPECT_EQ(ExitCode(run->Wait()), 0) << run->Error();
    EXPECT_EQ(Controller(), "");
    EXPECT_EQ(Qml(), "");
}

// A tile's exit code ends the menu; the files are written all the same.
TEST_F(MaintenanceProgramTest, RestartTileEndsWithThree)
{
    auto run = Probe({"--testDriver", "true", "maint"}, nullptr);
    const QmlProbeRun::Report report = FirstReport(*run);
    ASSERT_FALSE(report.empty()) << run->Error();
    EXPECT_EQ(report.at("topBarTitle.text"), "Maintenance");
    EXPECT_EQ(report.at("testDriverNotice.visible"), "true");
    run->Click("Restart");
    EXPECT_EQ(ExitCode(run->Wait()), 3) << run->Error();
    EXPECT_EQ(Controller(), " --testDriver true");
    EXPECT_EQ(Qml(), "");
}

// "Linux Reboot" runs the first reboot on PATH (here the stand-in) and the menu stays open.
TEST_F(MaintenanceProgramTest, RebootTileKeepsTheMenu)
{
    auto run = Probe({"maint"}, nullptr);
    ASSERT_FALSE(FirstReport(*run).empty()) << run->Error();
    run->Click("Linux Reboot");
    EXPECT_EQ(ReadFile(Tmp("rebooted")), "reboot\n");
    EXPECT_FALSE(run->Wait(std::chrono::milliseconds(300))) << "still running";
    run->Key("maintenanceWindow", "Escape");
    EXPECT_EQ(ExitCode(run->Wait()), 0) << run->Error();
}

// A swipe shows the next page and its title.
TEST_F(MaintenanceProgramTest, SwipeChangesThePage)
{
    std::filesystem::create_directories(folder.Path() / "media/ORU_PROD");
    auto run = Probe({}, nullptr);
    const QmlProbeRun::Report first = FirstReport(*run);
    ASSERT_FALSE(first.empty()) << run->Error();
    EXPECT_EQ(first.at("topBarTitle.text"), "Production");
    EXPECT_EQ(first.at("pageView.count"), "5");
    const QmlProbeRun::Report swiped = run->Drag("pageView", -400, 0);
    EXPECT_EQ(swiped.at("topBarTitle.text"), "Validation");
    EXPECT_EQ(swiped.at("pageView.currentIndex"), "1");
    EXPECT_EQ(swiped.at("pageIndicator.currentIndex"), "1");
}

// The cursor rule: "0" for EGLFS only with the HDMI default; a blank cursor whenever the
// mouse option is off. A throwing tile is caught by the event hook and the menu goes on.
TEST_F(MaintenanceProgramTest, ShellCursorAndThrowingTile)
{
    const struct
    {
        const char* output;
        std::vector<std::string> words;
        const char* line;
    } cases[] = {
        {nullptr, {}, "hidecursor:unset blank:yes"},
        {nullptr, {"--mouse", "true"}, "hidecursor:unset blank:no"},
        {"/dev/fb2", {}, "hidecursor:0 blank:no"},
        {"/dev/fb2", {"--mouse", "false"}, "hidecursor:0 blank:yes"},
    };
    for (const auto& entry : cases) {
        const auto run = Run(ORU_MAINTENANCE_SHELL_CHECK, entry.words, entry.output);
        EXPECT_EQ(ExitCode(run.status), 5) << run.error;
        EXPECT_THAT(run.output, HasSubstr(std::string(entry.line) + "\nafter the throwing tile\n"));
        EXPECT_EQ(Controller(), "");
    }
}

// Option files that cannot be written keep the exit code.
TEST_F(MaintenanceProgramTest, UnwritableOptionFolderKeepsTheExitCode)
{
    const auto run = Run(ORU_MAINTENANCE_SHELL_CHECK, {"unwritable"}, nullptr);
    EXPECT_EQ(ExitCode(run.status), 5) << run.error;
    EXPECT_EQ(Controller(), Untouched);
    EXPECT_FALSE(std::filesystem::exists(Tmp("missing")));
}

} // namespace
