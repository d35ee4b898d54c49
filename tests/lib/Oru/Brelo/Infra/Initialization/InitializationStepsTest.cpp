// The repository steps and the workstation check: their names, the calls they make, and that they always go on.
#include "Oru/Brelo/Infra/Commands/InitializableBuilder.h"
#include "Oru/Brelo/Infra/Initialization/ClearPackageRepositoryInitialization.h"
#include "Oru/Brelo/Infra/Initialization/DetectInstalledPackageRepositoryInitialization.h"
#include "Oru/Brelo/Infra/Initialization/SyncPackageRepositoryInitialization.h"
#include "Oru/Brelo/Infra/Initialization/WorkstationConnection.h"
#include "Oru/Brelo/Infra/Packages/IPackageRepository.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializableBuilderFactory.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializationSequence.h"

#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include "support/NullPendingTasks.h"
#include "support/PackageArchives.h"
#include "support/RecordingLoggerFactory.h"
#include "support/RecordingProcessFactory.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using Level = oru::logging::ILogger::Level;

namespace {

// Runs start-up steps against recording doubles and judges them by the calls and log messages they
// leave behind. One repository is passed by reference to several steps, so its single list shows
// the order across all of them. The workstation check is driven in two ways: with a fake process
// whose result each case sets, and with a shell script named ping placed first on PATH. In both,
// the step has to announce Initialized once whatever the ping gave, and the verdict is read from
// the debug messages.
class RecordingRepository : public Oru::Brelo::IPackageRepository
{
public:
    void ClearItems() override { calls.push_back("ClearItems"); }
    void Sync() override { calls.push_back("Sync"); }
    void DetectInstalled() override { calls.push_back("DetectInstalled"); }
    Oru::Hsk::List<std::shared_ptr<Oru::Brelo::IPackage>> Items() const override { return {}; }
    std::shared_ptr<Oru::Brelo::IPackage> Find(const QString&) override { return nullptr; }

    // Shared by all three operations, so a test sees order and repeats, not just whether a call
    // was made.
    std::vector<std::string> calls;
};

// A step under another name in the log, calling the wrong operation, or not reporting its end.
TEST(InitializationStepsTest, RepositoryStepsCallTheirOperation)
{
    RecordingRepository repository;
    Oru::Brelo::ClearPackageRepositoryInitialization clear(repository);
    Oru::Brelo::DetectInstalledPackageRepositoryInitialization detect(repository);
    Oru::Brelo::SyncPackageRepositoryInitialization sync(repository);
    EXPECT_EQ(clear.ToString(), "ClearPackageRepositoryInitialization");
    EXPECT_EQ(detect.ToString(), "DetectInstalledPackageRepositoryInitialization");
    EXPECT_EQ(sync.ToString(), "SyncPackageRepositoryInitialization");
    // The steps run in the order clear, detect, sync, which is the order the recorded list must
    // show. IsInitialized is checked as soon as Initialize returns, without an event loop in
    // between.
    for (Oru::Wy::Qt::Core::InitializableBase* step :
         std::vector<Oru::Wy::Qt::Core::InitializableBase*>{&clear, &detect, &sync}) {
        step->Initialize();
        EXPECT_TRUE(step->IsInitialized());
    }
    EXPECT_THAT(repository.calls, ElementsAre("ClearItems", "DetectInstalled", "Sync"));
}

struct PingCase
{
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    // What the fake process returns from its execute call: 0 leads to "reached", while 1, -1 and
    // -2 all lead to "unreachable".
    int result;
    const char* outcome;
};

class WorkstationConnectionTest : public ::testing::TestWithParam<PingCase>
{
};

// An unreachable workstation that stops the start-up, or a ping with other arguments.
TEST_P(WorkstationConnectionTest, PingOutcomeIsOnlyLogged)
{
    Oru::Testing::RecordingLoggerFactory loggers;
    Oru::Testing::RecordingProcessFactory processes;
    const int result = GetParam().result;
    // The hook has to be in place before Initialize creates the process. The inner lambda copies
    // the number because it is stored in the process and runs after the outer one has returned.
    processes.prepare = [result](Oru::Testing::FakeProcess& process) {
        process.onExecute = [result](const QString&, const QStringList&) { return result; };
    };
    Oru::Brelo::WorkstationConnection step(processes, loggers, QStringLiteral("workstation"));
    int initialized = 0;
    int failed = 0;
    // Connected before Initialize, because a signal emitted during that call is not repeated for
    // later listeners.
    QObject::connect(&step, &Oru::Wy::Qt::Core::IInitializable::Initialized, [&] { ++initialized; });
    QObject::connect(&step, &Oru::Wy::Qt::Core::IInitializable::InitializationFailed, [&] { ++failed; });
    step.Initialize();
    EXPECT_EQ(initialized, 1);
    // Holds for the unreachable cases too: a failed ping still counts as a finished step.
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(step.ToString(), "WorkstationConnection");
    // With no process created, at() throws and the test fails here instead of reading past the
    // end.
    const auto& process = *processes.created.at(0).process;
    EXPECT_EQ(processes.created.at(0).mode, Oru::Wy::Qt::Core::ProcessForwardOutputMode::Log);
    // Asserted rather than expected, since the next checks index the first entry.
    ASSERT_EQ(process.executed.size(), 1u);
    EXPECT_EQ(process.executed[0].program, "ping");
    EXPECT_EQ(process.executed[0].arguments, QStringList({"workstation", "-c", "1"}));
    // The whole debug list is compared, so an extra message fails as well. For NoAnswer, result 1
    // must give "Ping workstation..." and then "Workstation unreachable".
    EXPECT_THAT(loggers.Get("WorkstationConnection")->MessagesAt(Level::Debug),
                ElementsAre("Ping workstation...", GetParam().outcome));
}

INSTANTIATE_TEST_SUITE_P(Results, WorkstationConnectionTest,
                         ::testing::Values(PingCase{"Reached", 0, "Workstation reached"},
                                           PingCase{"NoAnswer", 1, "Workstation unreachable"},
                                           PingCase{"TimedOut", -1, "Workstation unreachable"},
                                           PingCase{"NotStarted", -2, "Workstation unreachable"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The online group appended only once however often a command asks for it.
TEST(InitializationStepsTest, OnlineGroupTwiceRunsTwice)
{
    Oru::Testing::RecordingLoggerFactory loggers;
    RecordingRepository repository;
    const auto offline = std::make_shared<Oru::Wy::Qt::Core::InitializationSequence>(
        Oru::Hsk::List<std::shared_ptr<Oru::Wy::Qt::Core::IInitializable>>{
            std::make_shared<Oru::Brelo::ClearPackageRepositoryInitialization>(repository),
            std::make_shared<Oru::Brelo::DetectInstalledPackageRepositoryInitialization>(repository)},
        loggers);
    const auto online = std::make_shared<Oru::Wy::Qt::Core::InitializationSequence>(
        Oru::Hsk::List<std::shared_ptr<Oru::Wy::Qt::Core::IInitializable>>{
            std::make_shared<Oru::Brelo::SyncPackageRepositoryInitialization>(repository)},
        loggers);
    Oru::Wy::Qt::Core::InitializableBuilderFactory factory(loggers);
    Oru::Brelo::InitializableBuilder builder(factory, offline, online);
    // The offline pair is not asked for, yet it comes first. Each online call adds the group
    // again, so the one online object has to yield two Sync calls after ClearItems and
    // DetectInstalled.
    const auto sequence = builder.WithOnlineInitialization().WithOnlineInitialization().Build();
    sequence->Initialize();
    EXPECT_TRUE(sequence->IsInitialized());
    EXPECT_THAT(repository.calls, ElementsAre("ClearItems", "DetectInstalled", "Sync", "Sync"));
}

// A stand-in "ping" first on PATH: its arguments recorded, its exit status chosen, or a sleep past the time-out.
class StubPingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The environment belongs to the whole test program, so the old value is kept for TearDown
        // to put back.
        _oldPath = qgetenv("PATH");
        // The folder goes in front of the old value, so a search for "ping" meets the stub before
        // the system's own.
        qputenv("PATH", QByteArray::fromStdString(folder.Path().string()) + ":" + _oldPath);
    }
    void TearDown() override
    {
        qputenv("PATH", _oldPath);
        // Objects released with deleteLater wait for an event loop, which these tests do not run.
        // Sending the deletions here lets them go while the fixture's members still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Writes the script anew on each call, so a test can change the answer halfway. The arguments
    // are saved first, then the body decides the exit status or the delay.
    void Stub(const std::string& body)
    {
        const auto path = folder.Path() / "ping";
        // The stream is a temporary, closed at the end of the statement, so the script is complete
        // before it is run.
        std::ofstream(path) << "#!/bin/sh\necho \"$@\" > '" << (folder.Path() / "arguments").string() << "'\n"
                            << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    // Returns all debug messages since the last Clear, so a second call in one test needs the
    // logger emptied first.
    std::vector<std::string> Run(int timeoutMs)
    {
        Oru::Brelo::WorkstationConnection step(processes, loggers, QStringLiteral("oru-test-host"), timeoutMs);
        int initialized = 0;
        QObject::connect(&step, &Oru::Wy::Qt::Core::IInitializable::Initialized, [&] { ++initialized; });
        step.Initialize();
        EXPECT_EQ(initialized, 1);
        return loggers.Get("WorkstationConnection")->MessagesAt(Level::Debug);
    }

    Oru::Testing::TemporaryFolder folder{"oru-stub-ping"};
    Oru::Testing::RecordingLoggerFactory loggers;
    Oru::Testing::NullPendingTasks tasks;
    // Declared after the tasks and loggers it is built from, as members are made in this order.
    Oru::Wy::Qt::Core::ProcessFactory processes{tasks, loggers};

private:
    QByteArray _oldPath;
};

// The host name not handed to ping, or an answer taken for silence.
TEST_F(StubPingTest, AnsweringWorkstationIsReached)
{
    Stub("exit 0");
    EXPECT_THAT(Run(30000), ElementsAre("Ping workstation...", "Workstation reached"));
    // echo joins the arguments with spaces and ends the line, hence one line with the host first.
    EXPECT_EQ(Oru::Testing::ReadBytes(folder.Path() / "arguments"), "oru-test-host -c 1\n");
    Stub("exit 1");
    // Without this the second comparison would see four messages instead of two.
    loggers.Get("WorkstationConnection")->Clear();
    EXPECT_THAT(Run(30000), ElementsAre("Ping workstation...", "Workstation unreachable"));
}

// A ping that hangs the start-up past its time-out.
TEST_F(StubPingTest, SilentPingEndsAtTheTimeOut)
{
    // The child is left to end by itself after the time-out, so it sleeps only briefly.
    Stub("exec sleep 2");
    QElapsedTimer timer;
    timer.start();
    // The 300 ms limit passes well before the two seconds of sleep. Had the step waited, sleep's
    // exit status 0 would have been logged as reached, so the message tells a time-out from a slow
    // answer.
    EXPECT_THAT(Run(300), ElementsAre("Ping workstation...", "Workstation unreachable"));
    EXPECT_LT(timer.elapsed(), 10000);
}

// The build's host name lost between the setting and the step.
TEST(WorkstationHostTest, DefaultIsTheBuildSetting)
{
    EXPECT_FALSE(Oru::Brelo::WorkstationConnection::DefaultHost().isEmpty());
}

} // namespace
