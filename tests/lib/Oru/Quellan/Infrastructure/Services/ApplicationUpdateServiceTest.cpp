// The application update service against a stand-in package tool.
#include "Oru/Quellan/Infrastructure/Services/ApplicationUpdateService.h"

#include "support/EventLoop.h"
#include "support/FakePackageTool.h"
#include "support/RecordingLoggerFactory.h"
#include "support/TemporaryFolder.h"
#include "support/UpdateServiceTesting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Oru::Quellan::Infrastructure::ApplicationUpdateService;
using Oru::Testing::FakePackageTool;
using Oru::Testing::RecordingLoggerFactory;
using Oru::Testing::RunEventLoopFor;
using Oru::Testing::RunEventLoopUntil;
using Oru::Testing::TemporaryFolder;
using Oru::Testing::UnusedDirectories;
using namespace Oru::Testing::UpdateQueries;
using Oru::Wy::Core::IpAddress;
using Oru::Wy::Core::Version;
using ::testing::ElementsAre;

// Runs ApplicationUpdateService against a scripted package tool in a temporary folder and checks
// what it signals, which versions it stores and how it starts its children. A test scripts the
// tool's answers, calls the service and runs the event loop until the expected signals, which the
// fixture gathers as text in one ordered list, or a callback have arrived. A refresh is a chain of
// two tool calls, application first and system second, and ends with VersionsChanged. The
// connection check sends the available-system query again without storing its result. Starting
// another run replaces the one in progress.
class ScriptedProgress : public Oru::Quellan::Domain::IProgressUpdate
{
public:
    // Emits the inherited signal directly; the receiver runs inside this call, so tests can check
    // the events right after it without the event loop.
    void Send(const std::string& text) { emit Progress(text); }
};

class ApplicationUpdateServiceTest : public ::testing::Test
{
protected:
    ApplicationUpdateServiceTest()
        : _folder("quellan-update"),
          _tool(_folder.Path()),
          _applicationDirectory(_folder.Path() / "devire"),
          _applicationPath(_folder.Path() / "Oru.PmxWyn.Devire")
    {
        // The folder and program file exist from the start because children run in that folder,
        // InitUpdate rejects a missing folder, and HasApplication and Update look for the file.
        std::filesystem::create_directory(_applicationDirectory);
        std::ofstream(_applicationPath) << "program";
    }

    // Creates the service on first use and connects its signals, so `_events` holds them in the
    // order of arrival. Later calls return the same object until a test resets `_service`. The
    // folder is passed with a trailing slash, which shows up again in the failure text of
    // InitUpdate.
    ApplicationUpdateService& Service()
    {
        if (!_service) {
            _service = std::make_unique<ApplicationUpdateService>(
                _directories, _progress, _loggers, QString::fromStdString(_tool.Program().string()),
                QString::fromStdString(_applicationDirectory.string() + "/"),
                QString::fromStdString(_applicationPath.string()));
            QObject::connect(_service.get(), &ApplicationUpdateService::VersionsChanged,
                             [this] { _events.push_back("VersionsChanged"); });
            QObject::connect(_service.get(), &ApplicationUpdateService::Success,
                             [this] { _events.push_back("Success"); });
            QObject::connect(_service.get(), &ApplicationUpdateService::UpdateFailure,
                             [this](const std::string& text) { _events.push_back("UpdateFailure " + text); });
            QObject::connect(_service.get(), &ApplicationUpdateService::Progress,
                             [this](const std::string& text) { _events.push_back("Progress " + text); });
        }
        return *_service;
    }

    // Runs the event loop until `count` events came, then a little longer for any late one.
    bool WaitForEvents(std::size_t count)
    {
        // `count` is compared with the whole list, so events left from an earlier step count too
        // unless the test clears them. The result is returned so that the caller can ASSERT on it
        // and stop the test.
        const bool arrived = RunEventLoopUntil([&] { return _events.size() >= count; });
        RunEventLoopFor(std::chrono::milliseconds(100));
        return arrived;
    }

    std::vector<std::string> Messages(oru::logging::ILogger::Level level)
    {
        return _loggers.Get("ApplicationUpdateService")->MessagesAt(level);
    }

    // Reads the available versions from the stand-in's answers.
    void SyncAvailable(const std::string& application, const std::string& system)
    {
        // Clears `_events` at the end, so that a test sees just the signals of its own later steps
        // and not the VersionsChanged of this preparation.
        _tool.Answer(AvailableApp, application, 0);
        _tool.Answer(AvailableOs, system, 0);
        bool done = false;
        Service().SyncAvailable([&] { done = true; });
        ASSERT_TRUE(RunEventLoopUntil([&] { return done; }));
        _events.clear();
    }

    TemporaryFolder _folder;
    FakePackageTool _tool;
    const std::filesystem::path _applicationDirectory;
    const std::filesystem::path _applicationPath;
    UnusedDirectories _directories;
    ScriptedProgress _progress;
    RecordingLoggerFactory _loggers;
    // Declared after the tool, progress source and loggers that it works with, so it is destroyed
    // before them.
    std::unique_ptr<ApplicationUpdateService> _service;
    std::vector<std::string> _events;
};

// Catches a version read that keeps the output of a failed call, reads in the wrong
// order, lacks serverip, or runs outside the application folder.
TEST_F(ApplicationUpdateServiceTest, SyncInstalledReadsBothVersionsThenSignalsOnce)
{
    _tool.Answer(InstalledApp, "1.2\n", 0);
    _tool.Answer(InstalledOs, "5.0.0.0", 255);

    Service().SyncInstalled();
    ASSERT_TRUE(WaitForEvents(1));

    EXPECT_THAT(_events, ElementsAre("VersionsChanged"));
    EXPECT_EQ(Version(1, 2, 0, 0), Service().InstalledAppVersion());
    EXPECT_EQ(Version::Zero(), Service().InstalledOsVersion());
    EXPECT_EQ(Version::Zero(), Service().AvailableAppVersion());
    EXPECT_EQ(Version::Zero(), Service().AvailableOsVersion());
    const auto calls = _tool.Calls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(InstalledApp, calls[0].arguments);
    EXPECT_EQ(InstalledOs, calls[1].arguments);
    for (const auto& call : calls) {
        // Without a preceding InitUpdate the children get the zero address rather than no address
        // at all.
        EXPECT_EQ("0.0.0.0", call.serverIp);
        // The path is resolved first, so that a temporary folder reached through a link still
        // compares equal.
        EXPECT_EQ(std::filesystem::canonical(_applicationDirectory).string(), call.folder);
    }
}

// Catches a refresh that waits for its children inside the call, or gives up on a slow one.
TEST_F(ApplicationUpdateServiceTest, SlowChildrenCompleteThroughTheEventLoop)
{
    _tool.Answer(InstalledApp, "4.3.2.1\n", 0, "0.5");
    _tool.Answer(InstalledOs, "2.0\n", 0, "0.5");
    Service().SyncInstalled();
    // Checked before the event loop runs: SyncInstalled must have returned without waiting for its
    // slow children.
    EXPECT_TRUE(_events.empty());
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_THAT(_events, ElementsAre("VersionsChanged"));
    EXPECT_EQ(Version(4, 3, 2, 1), Service().InstalledAppVersion());
    EXPECT_EQ(Version(2, 0, 0, 0), Service().InstalledOsVersion());
}

// Catches a chain that calls done before the signal, or before the second version is stored.
TEST_F(ApplicationUpdateServiceTest, SyncAvailableSignalsBeforeDone)
{
    _tool.Answer(AvailableApp, "2.1.0.7\n", 0);
    _tool.Answer(AvailableOs, "3.4\n", 0);
    Version application = Version::Zero();
    Version system = Version::Zero();
    // The versions are copied inside the callback, which shows that both were already stored when
    // it ran; reading them after the wait would not prove that.
    Service().SyncAvailable([&] {
        _events.push_back("done");
        application = Service().AvailableAppVersion();
        system = Service().AvailableOsVersion();
    });
    ASSERT_TRUE(WaitForEvents(2));

    EXPECT_THAT(_events, ElementsAre("VersionsChanged", "done"));
    EXPECT_EQ(Version(2, 1, 0, 7), application);
    EXPECT_EQ(Version(3, 4, 0, 0), system);
    EXPECT_THAT(_tool.Arguments(), ElementsAre(AvailableApp, AvailableOs));
    EXPECT_EQ(Version::Zero(), Service().InstalledAppVersion());
}

// One tool answer with its two expected results: the version that a refresh stores and whether the
// connection check calls the server reachable.
struct OutputCase
{
    const char* name;
    std::string output;
    int status;
    bool crash;
    Version version;
    bool reachable;
};

// Catches a parse that accepts one field, keeps text after a NUL, reads a failed or
// crashed call's output, or a connection check that takes an empty answer as reachable.
TEST_F(ApplicationUpdateServiceTest, OutputsGiveVersionsAndReachability)
{
    const OutputCase cases[] = {
        {"four fields and a line end", "1.2.3.4\n", 0, false, Version(1, 2, 3, 4), true},
        {"two fields", "1.2", 0, false, Version(1, 2, 0, 0), true},
        {"one field", "1", 0, false, Version::Zero(), true},
        {"empty output", "", 0, false, Version::Zero(), false},
        {"not a version", "Installing oru-velmos", 0, false, Version::Zero(), true},
        {"zero version", "0.0.0.0\n", 0, false, Version::Zero(), true},
        {"output of a failed call", "5.0.0.0", 255, false, Version::Zero(), false},
        {"a NUL before the rest", std::string("\0" "7.7.7.7", 8), 0, false, Version::Zero(), false},
        {"a NUL after the version", std::string("4.5\0" "9", 5), 0, false, Version(4, 5, 0, 0), true},
        {"crash", "", 0, true, Version::Zero(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.crash) {
            // Just the system answer varies, because that is the query the connection check sends
            // too; the same answer therefore serves both halves of the case.
            _tool.Crash(AvailableOs);
        } else {
            _tool.Answer(AvailableOs, c.output, c.status);
        }
        // A fixed 9.9 that no case changes, so the check after the loop can tell whether a
        // connection check has overwritten the stored application version.
        _tool.Answer(AvailableApp, "9.9", 0);
        bool done = false;
        Service().SyncAvailable([&] { done = true; });
        ASSERT_TRUE(RunEventLoopUntil([&] { return done; }));
        EXPECT_EQ(c.version, Service().AvailableOsVersion());

        // A list, so that an answer given twice fails the case.
        std::vector<bool> answers;
        Service().CheckConnection([&](bool reachable) { answers.push_back(reachable); });
        ASSERT_TRUE(RunEventLoopUntil([&] { return !answers.empty(); }));
        EXPECT_THAT(answers, ElementsAre(c.reachable));
    }
    // The check stores no version.
    EXPECT_EQ(Version(9, 9, 0, 0), Service().AvailableAppVersion());
}

// Catches a parse that differs from "%u.%u.%u.%u" with two fields at least.
TEST(ApplicationUpdateServiceParseTest, ParsesTwoToFourFields)
{
    EXPECT_EQ(Version(1, 2, 3, 4), ApplicationUpdateService::ParseVersion("1.2.3.4\n"));
    EXPECT_EQ(Version(1, 2, 3, 0), ApplicationUpdateService::ParseVersion("1.2.3"));
    EXPECT_EQ(Version(1, 2, 0, 0), ApplicationUpdateService::ParseVersion("1.2.x.4"));
    EXPECT_EQ(Version(10, 20, 30, 40), ApplicationUpdateService::ParseVersion("10.20.30.40.50"));
    EXPECT_EQ(Version::Zero(), ApplicationUpdateService::ParseVersion("1"));
    EXPECT_EQ(Version::Zero(), ApplicationUpdateService::ParseVersion("1."));
    EXPECT_EQ(Version::Zero(), ApplicationUpdateService::ParseVersion(""));
    EXPECT_EQ(Version::Zero(), ApplicationUpdateService::ParseVersion("v1.2"));
}

// Catches a missing program that hangs, throws, or is reported as reachable.
TEST_F(ApplicationUpdateServiceTest, AbsentToolReadsZeroAndIsUnreachable)
{
    // With the program gone no child starts, so both links of the chain and the callback finish
    // before SyncAvailable returns. That is why the checks below need no event loop.
    _tool.Remove();
    bool done = false;
    Service().SyncAvailable([&] { done = true; });
    // The failed start completes inside the call.
    EXPECT_TRUE(done);
    EXPECT_THAT(_events, ElementsAre("VersionsChanged"));
    EXPECT_EQ(Version::Zero(), Service().AvailableAppVersion());
    std::vector<bool> answers;
    Service().CheckConnection([&](bool reachable) { answers.push_back(reachable); });
    EXPECT_THAT(answers, ElementsAre(false));
    const auto errors = Messages(oru::logging::ILogger::Error);
    ASSERT_FALSE(errors.empty());
    // The first error names the application query, since the chain asks for that version first.
    EXPECT_EQ("Error: 0 cannot execute: " + _tool.Program().string() + " " + AvailableApp, errors[0]);
}

// What goes wrong in one update and the complete list of signals expected from it, so an
// additional signal fails the case as well.
struct UpdateCase
{
    const char* name;
    int status;
    bool toolAbsent;
    bool programAbsent;
    std::vector<std::string> events;
};

// Catches an update that reports success on a failed call, a fixed exit code, a missing
// program file, or success before the installed version is read again.
TEST_F(ApplicationUpdateServiceTest, UpdateReportsEachOutcome)
{
    // The number in the text shows where the update stopped: the tool's own exit code such as 255,
    // -1 when the tool could not be started, and 2 when the tool succeeded but the program file is
    // missing afterwards.
    const UpdateCase cases[] = {
        {"tool fails", 255, false, false, {"UpdateFailure Cannot update Redize Zovar(exit code 255)"}},
        {"tool absent", 0, true, false, {"UpdateFailure Cannot update Redize Zovar(exit code -1)"}},
        {"program file absent", 0, false, true, {"UpdateFailure Cannot update Redize Zovar(exit code 2)"}},
        {"success", 0, false, false, {"Success"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, tool, loggers and service; otherwise recorded calls,
        // error lines and stored versions would carry over and upset the index and list checks
        // below.
        TemporaryFolder folder("quellan-update-case");
        FakePackageTool tool(folder.Path());
        tool.Answer(AvailableApp, "2.0\n", 0);
        tool.Answer(InstalledApp, "2.0.0.1\n", 0);
        tool.Answer("update", "Installing oru-pmx-wyn-remote 2.0\n", c.status);
        const auto program = folder.Path() / "program";
        if (!c.programAbsent)
            std::ofstream(program) << "program";
        ScriptedProgress progress;
        RecordingLoggerFactory loggers;
        ApplicationUpdateService service(_directories, progress, loggers,
                                         QString::fromStdString(tool.Program().string()),
                                         QString::fromStdString(_applicationDirectory.string()),
                                         QString::fromStdString(program.string()));
        std::vector<std::string> events;
        // The installed version is compared inside the handler, so it must have been read again
        // before Success is signalled.
        QObject::connect(&service, &ApplicationUpdateService::Success, [&] {
            events.push_back("Success");
            EXPECT_EQ(Version(2, 0, 0, 1), service.InstalledAppVersion());
        });
        QObject::connect(&service, &ApplicationUpdateService::UpdateFailure,
                         [&](const std::string& text) { events.push_back("UpdateFailure " + text); });
        bool done = false;
        service.SyncAvailable([&] { done = true; });
        ASSERT_TRUE(RunEventLoopUntil([&] { return done; }));
        ASSERT_FALSE(service.SameVersions());
        // Removed after the refresh, which still needs the tool to learn the available version.
        if (c.toolAbsent)
            tool.Remove();

        service.Update();
        ASSERT_TRUE(RunEventLoopUntil([&] { return !events.empty(); }));
        RunEventLoopFor(std::chrono::milliseconds(100));

        EXPECT_EQ(c.events, events);
        if (!c.toolAbsent) {
            // Calls 0 and 1 are the two queries of SyncAvailable, so the update is call 2.
            EXPECT_EQ("update", tool.Arguments().at(2));
        }
        EXPECT_EQ(Version(2, 0, 0, 0), service.AvailableAppVersion());
        if (c.programAbsent) {
            EXPECT_THAT(loggers.Get("ApplicationUpdateService")->MessagesAt(oru::logging::ILogger::Error),
                        ElementsAre("File not found " + program.string()));
        }
    }
}

// Catches an update that starts the package tool although both versions are equal.
TEST_F(ApplicationUpdateServiceTest, EqualVersionsStartNoChild)
{
    // Before a refresh the versions are zero on both sides and therefore equal, so Update just
    // logs that the application is ready to start.
    EXPECT_TRUE(Service().SameVersions());
    Service().Update();
    RunEventLoopFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(_tool.Calls().empty());
    EXPECT_TRUE(_events.empty());
    EXPECT_THAT(Messages(oru::logging::ILogger::Info), ElementsAre("Ready to start 0.0.0.0"));

    SyncAvailable("3.0.1.2", "1.0");
    _tool.Answer(InstalledApp, "3.0.1.2", 0);
    _tool.Answer(InstalledOs, "1.0", 0);
    Service().SyncInstalled();
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_TRUE(Service().SameVersions());
    // The refreshes above have already run the tool, so the count is compared with this value and
    // not with zero.
    const auto callsBefore = _tool.Calls().size();
    Service().Update();
    RunEventLoopFor(std::chrono::milliseconds(100));
    EXPECT_EQ(callsBefore, _tool.Calls().size());
    EXPECT_EQ("Ready to start 3.0.1.2", Messages(oru::logging::ILogger::Info).back());
}

// Catches an address stored although rejected, a failure text that differs, or children
// that do not carry the stored address.
TEST_F(ApplicationUpdateServiceTest, InitUpdateChecksAndStoresTheAddress)
{
    _tool.Answer(AvailableOs, "1.0", 0);
    // The stored address is seen through a child: this runs a connection check and returns the
    // address which that call recorded.
    const auto serverIpOfNextCall = [this] {
        bool done = false;
        Service().CheckConnection([&](bool) { done = true; });
        EXPECT_TRUE(RunEventLoopUntil([&] { return done; }));
        return _tool.Calls().back().serverIp;
    };

    Service().InitUpdate(IpAddress());
    EXPECT_THAT(_events, ElementsAre("UpdateFailure PmxUI Box IP is not defined"));
    EXPECT_EQ("0.0.0.0", serverIpOfNextCall());

    _events.clear();
    // The highest byte is the first part of the address: 0x7F000002 is 127.0.0.2.
    Service().InitUpdate(IpAddress(0x7F000002));
    EXPECT_TRUE(_events.empty());
    EXPECT_EQ("127.0.0.2", serverIpOfNextCall());

    // A rejected empty address must leave the earlier one in place rather than clear it.
    Service().InitUpdate(IpAddress());
    EXPECT_EQ("127.0.0.2", serverIpOfNextCall());

    _events.clear();
    // std::filesystem::remove deletes a directory only when it is empty, which holds here because
    // the tool and program file lie beside it.
    std::filesystem::remove(_applicationDirectory);
    Service().InitUpdate(IpAddress(0x0A000001));
    EXPECT_THAT(_events, ElementsAre("UpdateFailure Application directory not found " +
                                     _applicationDirectory.string() + "/"));
    // Without the folder the child runs in the launcher's own.
    const auto call = _tool.Calls().size();
    EXPECT_EQ("127.0.0.2", serverIpOfNextCall());
    // `call` was the number of calls before the check, which makes it the index of the call that
    // the check added.
    EXPECT_EQ(std::filesystem::canonical(std::filesystem::current_path()).string(), _tool.Calls().at(call).folder);
}

// Catches a replaced run whose child keeps running, or whose callback or chain still completes.
TEST_F(ApplicationUpdateServiceTest, ASecondRunKillsTheFirstAndOnlyItsCallbackRuns)
{
    _tool.Hang(InstalledApp);
    _tool.Answer(InstalledOs, "1.0", 0);
    _tool.Answer(AvailableOs, "0.0.0.0", 0);

    Service().SyncInstalled();
    // The hanging child has logged its call.
    ASSERT_TRUE(RunEventLoopUntil([&] { return _tool.Calls().size() == 1; }));
    std::vector<bool> answers;
    Service().CheckConnection([&](bool reachable) { answers.push_back(reachable); });
    ASSERT_TRUE(RunEventLoopUntil([&] { return !answers.empty(); }));
    RunEventLoopFor(std::chrono::milliseconds(300));

    EXPECT_THAT(answers, ElementsAre(true));
    EXPECT_TRUE(_events.empty());
    // InstalledOs is missing from the list: killing the first child must end its chain and not
    // move it on to the second query.
    EXPECT_THAT(_tool.Arguments(), ElementsAre(InstalledApp, AvailableOs));
    const int first = _tool.Calls().at(0).pid;
    // Signal 0 sends nothing and just tests whether the process exists. ESRCH means that it is
    // gone and has been reaped too, as a zombie would still be found.
    EXPECT_EQ(-1, kill(first, 0));
    EXPECT_EQ(ESRCH, errno);
    EXPECT_EQ(Version::Zero(), Service().InstalledAppVersion());
}

// Catches a destroyed service that leaves its child running.
TEST_F(ApplicationUpdateServiceTest, DestructionKillsTheRunningChild)
{
    _tool.Hang(InstalledApp);
    Service().SyncInstalled();
    ASSERT_TRUE(RunEventLoopUntil([&] { return _tool.Calls().size() == 1; }));
    _service.reset();
    // Gives the system time to finish the kill, and lets a late signal show up before the list is
    // checked.
    RunEventLoopFor(std::chrono::milliseconds(100));
    EXPECT_EQ(-1, kill(_tool.Calls().at(0).pid, 0));
    EXPECT_TRUE(_events.empty());
}

// Catches progress forwarded before the first run, or once per run instead of once.
TEST_F(ApplicationUpdateServiceTest, ProgressIsForwardedOnceFromTheFirstRunOn)
{
    // Creates the service without a run; at this point progress must not be passed on yet.
    Service();
    _progress.Send("early");
    EXPECT_TRUE(_events.empty());

    SyncAvailable("1.0", "1.0");
    _tool.Answer(AvailableOs, "1.0", 0);
    bool done = false;
    // Another run after the two queries of the refresh. If the progress source were connected once
    // per run, the text sent below would arrive several times.
    Service().CheckConnection([&](bool) { done = true; });
    ASSERT_TRUE(RunEventLoopUntil([&] { return done; }));
    _events.clear();

    _progress.Send("Flashing module 3 of 5");
    EXPECT_THAT(_events, ElementsAre("Progress Flashing module 3 of 5"));
}

// Catches HasApplication that looks at the wrong path.
TEST_F(ApplicationUpdateServiceTest, HasApplicationFollowsTheProgramFile)
{
    // Answered from the file itself, without a refresh or a tool call, and looked up again each
    // time, so removing the file changes the next answer.
    EXPECT_TRUE(Service().HasApplication());
    std::filesystem::remove(_applicationPath);
    EXPECT_FALSE(Service().HasApplication());
}

} // namespace
