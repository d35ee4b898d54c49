// The operating-system update decision and installation against a stand-in package tool.
#include "Oru/Quellan/Infrastructure/OperatingSystemUpdate.h"

#include "Oru/Wy/Core/Exception.h"

#include "support/EventLoop.h"
#include "support/FakePackageTool.h"
#include "support/RecordingLoggerFactory.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Oru::Quellan::Infrastructure::OperatingSystemUpdate;
using Oru::Testing::FakePackageTool;
using Oru::Testing::RecordingLoggerFactory;
using Oru::Testing::RunEventLoopFor;
using Oru::Testing::RunEventLoopUntil;
using Oru::Testing::TemporaryFolder;
using Oru::Wy::Core::IpAddress;
using Oru::Wy::Core::Version;
using ::testing::ElementsAre;

// Drives OperatingSystemUpdate with fixed versions and a scripted package tool, and judges it by
// callbacks, Error signals, log lines and recorded calls. CheckForUpdate answers inside the call
// and starts no tool, while Install starts a child whose end arrives through the event loop, so
// those tests must run the loop before they look. Signal count, calls and error log add up over a
// test, so later steps expect totals.
constexpr char InstallOs[] = "install oru-velmos";

class FixedVersions : public Oru::Quellan::Domain::IVersions
{
public:
    void SyncInstalled() override { ADD_FAILURE() << "versions refreshed"; }
    void SyncAvailable(const std::function<void()>&) override { ADD_FAILURE() << "versions refreshed"; }
    bool HasApplication() override { return true; }
    Version InstalledOsVersion() override { return installedOs; }
    Version AvailableOsVersion() override { return availableOs; }
    Version InstalledAppVersion() override { return Version::Zero(); }
    Version AvailableAppVersion() override { return Version::Zero(); }

    // Tests set these before a check; an available version of zero means that nothing is offered.
    Version installedOs = Version::Zero();
    Version availableOs = Version::Zero();
};

class OperatingSystemUpdateTest : public ::testing::Test
{
protected:
    OperatingSystemUpdateTest()
        : _folder("quellan-os-update"),
          _tool(_folder.Path()),
          _update(_loggers, _versions, QString::fromStdString(_tool.Program().string()))
    {
        QObject::connect(&_update, &OperatingSystemUpdate::Error, [this] { ++_errors; });
        _update.SetServerIp(IpAddress::ParseIpv4("192.168.1.50"));
    }

    std::vector<std::string> Errors()
    {
        return _loggers.Get("OperatingSystemUpdate")->MessagesAt(oru::logging::ILogger::Error);
    }
    // Waits for the tool's end (its log line plus the finished notification) and a little more.
    void WaitForEnd(std::size_t calls)
    {
        // `calls` is the total since the test began, not the number of new calls. A failed ASSERT
        // leaves just this helper, not the test.
        ASSERT_TRUE(RunEventLoopUntil([&] { return _tool.Calls().size() >= calls; }));
        RunEventLoopFor(std::chrono::milliseconds(300));
    }

    // Order matters: the tool needs the folder's path, and `_update` comes after the loggers and
    // versions it works with, so it is destroyed before them.
    TemporaryFolder _folder;
    FakePackageTool _tool;
    RecordingLoggerFactory _loggers;
    FixedVersions _versions;
    OperatingSystemUpdate _update;
    int _errors = 0;
};

// Catches a decision that ignores an older offer, counts "nothing offered" as an update,
// or refreshes the versions itself.
TEST_F(OperatingSystemUpdateTest, CheckForUpdateComparesAvailableWithInstalled)
{
    struct Case
    {
        Version available;
        Version installed;
        bool needed;
    };
    const Case cases[] = {
        {Version(0, 0, 0, 0), Version(1, 0, 0, 0), false}, {Version(2, 0, 0, 0), Version(2, 0, 0, 0), false},
        {Version(2, 0, 0, 1), Version(2, 0, 0, 0), true},  {Version(1, 0, 0, 0), Version(2, 0, 0, 0), true},
        {Version(1, 2, 3, 4), Version(0, 0, 0, 0), true},
    };
    for (const auto& c : cases) {
        _versions.availableOs = c.available;
        _versions.installedOs = c.installed;
        // A list rather than a flag, so a callback that runs twice fails. It is read right after
        // the call, so the answer must come before CheckForUpdate returns.
        std::vector<bool> answers;
        _update.CheckForUpdate([&](bool needed) { answers.push_back(needed); });
        EXPECT_THAT(answers, ElementsAre(c.needed)) << c.available << " " << c.installed;
    }
    EXPECT_TRUE(_tool.Calls().empty());
    const auto messages = _loggers.Get("OperatingSystemUpdate")->MessagesAt(oru::logging::ILogger::Info);
    // Five cases with four Info lines each make 20. The ASSERT also keeps `end() - 4` inside the
    // list.
    ASSERT_EQ(20u, messages.size());
    EXPECT_THAT(std::vector<std::string>(messages.end() - 4, messages.end()),
                ElementsAre("Checking for update", "Current version: 0.0.0.0", "Available version: 1.2.3.4",
                            "Update needed: True"));
}

// Catches a check that decides without a workstation address or calls back anyway.
TEST_F(OperatingSystemUpdateTest, CheckForUpdateWithoutServerIpThrows)
{
    _versions.availableOs = Version(2, 0, 0, 0);
    // The first pass leaves the address unset, the second sets a default IpAddress; both must
    // count as empty.
    for (const bool setZero : {false, true}) {
        FixedVersions versions;
        OperatingSystemUpdate update(_loggers, versions);
        if (setZero)
            update.SetServerIp(IpAddress());
        bool called = false;
        try {
            update.CheckForUpdate([&](bool) { called = true; });
            ADD_FAILURE() << "no exception";
        } catch (const Oru::Wy::Core::Exception::PreCondition& e) {
            EXPECT_STREQ("PreCondition !_serverIp.IsEmpty() Invalid server ip", e.what());
        }
        EXPECT_FALSE(called);
    }
}

// Catches a success that signals, a failure without its log line or signal, or a run
// without serverip.
TEST_F(OperatingSystemUpdateTest, InstallReportsOnlyFailures)
{
    _tool.Answer(InstallOs, "Installing oru-velmos 2.0.0.0\n", 0);
    _update.Install();
    WaitForEnd(1);
    EXPECT_EQ(0, _errors);
    EXPECT_TRUE(Errors().empty());
    ASSERT_EQ(1u, _tool.Calls().size());
    EXPECT_EQ(InstallOs, _tool.Calls()[0].arguments);
    EXPECT_EQ("192.168.1.50", _tool.Calls()[0].serverIp);

    // The logged text is the tool's output without the blanks and line end around it: " x \n"
    // becomes "x".
    _tool.Answer(InstallOs, " x \n", 255);
    _update.Install();
    WaitForEnd(2);
    EXPECT_EQ(1, _errors);
    EXPECT_THAT(Errors(), ElementsAre("Failed to download latest operating system: x"));

    // Empty output still gives an error line, which then ends after the colon and blank.
    _tool.Answer(InstallOs, "", 1);
    _update.Install();
    WaitForEnd(3);
    EXPECT_EQ(2, _errors);
    EXPECT_THAT(Errors(), ElementsAre("Failed to download latest operating system: x",
                                      "Failed to download latest operating system: "));
}

// Catches a crash or a missing tool that is never reported.
TEST_F(OperatingSystemUpdateTest, CrashAndMissingToolAreFailures)
{
    _tool.Crash(InstallOs);
    _update.Install();
    WaitForEnd(1);
    EXPECT_EQ(1, _errors);

    // A tool that cannot start records no call, so WaitForEnd would time out here; the signal
    // count is awaited instead.
    _tool.Remove();
    _update.Install();
    EXPECT_TRUE(RunEventLoopUntil([&] { return _errors == 2; }));
    RunEventLoopFor(std::chrono::milliseconds(100));
    EXPECT_EQ(2, _errors);
    // Two signals but three error lines: the two do not pair up one to one.
    EXPECT_EQ(3u, Errors().size());
}

// Catches a second installation that replaces and kills the running one, and a cancel that
// leaves the child running or reports nothing.
TEST_F(OperatingSystemUpdateTest, SecondInstallStartsNothingAndCancelEndsTheChild)
{
    _tool.Hang(InstallOs);
    _update.Install();
    ASSERT_TRUE(RunEventLoopUntil([&] { return _tool.Calls().size() == 1; }));
    // While the first child hangs, a second Install has to be ignored quietly, with no new call
    // and no error.
    _update.Install();
    RunEventLoopFor(std::chrono::milliseconds(300));
    EXPECT_EQ(1u, _tool.Calls().size());
    EXPECT_EQ(0, _errors);

    // Cancel signals Error before it returns, as no event loop runs in between. The wait then
    // shows that the child's end adds no second signal, and a Cancel with nothing running adds
    // none either.
    _update.Cancel();
    EXPECT_EQ(1, _errors);
    RunEventLoopFor(std::chrono::milliseconds(100));
    EXPECT_EQ(1, _errors);
    _update.Cancel();
    EXPECT_EQ(1, _errors);
}

} // namespace
