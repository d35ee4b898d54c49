// Child processes against real programs: exit codes, waits, forwarding, masking, stop, restart, detached starts.
#include "Oru/Wy/Core/Threading/IPendingTasks.h"
#include "Oru/Wy/Core/Threading/PendingTaskFactory.h"
#include "Oru/Wy/Core/Threading/PendingTasks.h"
#include "Oru/Wy/Core/Threading/TimerFactory.h"
#include "Oru/Wy/Qt/Core/Process/Process.h"
#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include "support/EventLoop.h"
#include "support/RecordingLoggerFactory.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace Oru::Wy::Qt::Core;
using Oru::Testing::ReadFile;
using Oru::Testing::RecordingLogger;
using Oru::Testing::RecordingLoggerFactory;
using Oru::Testing::RunEventLoopUntil;
using Oru::Testing::TemporaryFolder;
using Oru::Wy::Core::AsyncEvent;
using Oru::Wy::Core::IAsync;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Level = oru::logging::ILogger::Level;
using namespace std::chrono_literals;

namespace {

const QString Shell = QStringLiteral("/bin/sh");
// Generous for a start or a short child; the waits return as soon as the child reports.
constexpr int Wait = 10000;

// Records which registration each operation got and holds it like the registry does.
class RecordingPendingTasks : public Oru::Wy::Core::IPendingTasks
{
public:
    void Add(const std::shared_ptr<IAsync>& task) override { added.push_back({task, true}); }
    void AddWithoutTimeOut(const std::shared_ptr<IAsync>& task) override { added.push_back({task, false}); }

    struct Entry
    {
        std::shared_ptr<IAsync> task;
        bool withTimeOut;
    };
    std::vector<Entry> added;
};

class ProcessTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Deletes the handles of released processes, which kills children still running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::shared_ptr<Process> Make(ProcessForwardOutputMode mode = ProcessForwardOutputMode::None,
                                  const QString& workingDirectory = QString(), QStringList passwords = {})
    {
        auto process = std::make_shared<Process>(loggers, mode, workingDirectory, std::move(passwords));
        QObject::connect(process.get(), &IProcess::Finished, [this](int code) { finished.push_back(code); });
        QObject::connect(&process->Event, &AsyncEvent::Emitted,
                         [this](const IAsync*, bool passed) { completions += passed ? 1 : 100; });
        return process;
    }

    std::shared_ptr<RecordingLogger> Log() { return loggers.Get("Process"); }

    RecordingLoggerFactory loggers;
    TemporaryFolder folder{"oru-process"};
    std::vector<int> finished;
    int completions = 0;
};

struct ExitCase
{
    const char* name;
    const char* script;
    int expected;
};

class ProcessExitTest : public ProcessTest, public ::testing::WithParamInterface<ExitCase>
{
};

// An exit code lost, or a crash taken for an ordinary exit.
TEST_P(ProcessExitTest, ExecuteReturnsTheOutcomeAndReportsItOnce)
{
    const auto process = Make();
    EXPECT_EQ(process->Execute(Shell, {"-c", GetParam().script}, Wait, ""), GetParam().expected);
    EXPECT_THAT(finished, ElementsAre(GetParam().expected));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(process->ExitCode(), GetParam().expected);
    EXPECT_FALSE(process->IsRunning());
}

INSTANTIATE_TEST_SUITE_P(Scripts, ProcessExitTest,
                         ::testing::Values(ExitCase{"Success", "exit 0", 0}, ExitCase{"Failure", "exit 3", 3},
                                           ExitCase{"Highest", "exit 255", 255},
                                           ExitCase{"KilledBySignal", "kill -9 $$", -1},
                                           ExitCase{"Terminated", "kill -TERM $$", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A missing program that hangs the wait or passes for a started one.
TEST_F(ProcessTest, MissingProgramReturnsMinusTwoAndWarns)
{
    const auto process = Make();
    EXPECT_EQ(process->Execute(folder.Path().string().c_str() + QStringLiteral("/none"), {}, 2000, ""), -2);
    EXPECT_THAT(Log()->MessagesAt(Level::Warning), ElementsAre("Process has not started after 2000ms"));
    EXPECT_EQ(completions, 1);
    EXPECT_THAT(finished, IsEmpty());
}

// A child that reads its input to the end waiting for the time-out: the input
// must be closed once the text is written, and an empty text closes it too.
TEST_F(ProcessTest, ExecuteClosesTheStandardInputAfterTheText)
{
    const auto process = Make();
    const std::string target = (folder.Path() / "f").string();
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(process->Execute(Shell, {"-c", "cat > \"$0\"", QString::fromStdString(target)}, 5000, "abc"), 0);
    EXPECT_LT(timer.elapsed(), 4000);
    EXPECT_EQ(ReadFile(target), "abc");

    timer.restart();
    EXPECT_EQ(process->Execute(Shell, {"-c", "cat > /dev/null"}, 5000, ""), 0);
    EXPECT_LT(timer.elapsed(), 4000);
}

// A time-out that kills the child, or whose child's later end goes unreported.
TEST_F(ProcessTest, TimeOutReturnsMinusOneAndLeavesTheChildRunning)
{
    const auto process = Make();
    EXPECT_EQ(process->Execute(Shell, {"-c", "sleep 30"}, 200, ""), -1);
    EXPECT_THAT(Log()->MessagesAt(Level::Warning), ElementsAre("Process has timeout after 200ms"));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(process->IsRunning());
    EXPECT_THAT(finished, IsEmpty());

    process->Stop();
    EXPECT_FALSE(process->IsRunning());
    EXPECT_THAT(finished, ElementsAre(-1));
    EXPECT_EQ(completions, 2);
}

// A stop that waits for a polite end, or reports the end only later.
TEST_F(ProcessTest, StopKillsTheChildAndReportsItsEndBeforeReturning)
{
    const auto process = Make();
    process->Start(Shell, {"-c", "trap '' TERM; sleep 30"});
    ASSERT_TRUE(process->WaitForStarted(Wait));
    Log()->Clear();
    process->Stop();
    EXPECT_THAT(finished, ElementsAre(-1));
    EXPECT_EQ(completions, 1);
    EXPECT_THAT(Log()->MessagesAt(Level::Debug), ElementsAre("Stopping sh...", "sh stopped"));

    Log()->Clear();
    process->Stop();
    EXPECT_THAT(Log()->MessagesAt(Level::Debug), ElementsAre("sh already stopped"));
    EXPECT_EQ(completions, 1);
}

// A wait on nothing that blocks or announces an end.
TEST_F(ProcessTest, WaitForFinishedWithoutAChildReturnsAtOnce)
{
    const auto process = Make();
    EXPECT_TRUE(process->WaitForFinished(Wait));
    ASSERT_EQ(process->Execute(Shell, {"-c", "exit 0"}, Wait, ""), 0);
    EXPECT_TRUE(process->WaitForFinished(Wait));
    EXPECT_EQ(completions, 1);
}

// A restart that skips the stop, or forgets what it ran.
TEST_F(ProcessTest, RestartStopsThenStartsTheStoredProgramAgain)
{
    const std::string counter = (folder.Path() / "runs").string();
    const auto process = Make();
    ASSERT_EQ(process->Execute(Shell, {"-c", "echo run >> \"$0\"", QString::fromStdString(counter)}, Wait, ""), 0);
    Log()->Clear();
    process->Restart();
    ASSERT_TRUE(process->WaitForFinished(Wait));
    EXPECT_EQ(ReadFile(counter), "run\nrun\n");
    const auto debug = Log()->MessagesAt(Level::Debug);
    ASSERT_GE(debug.size(), 2u);
    EXPECT_EQ(debug[0], "Restart process sh");
    EXPECT_EQ(debug[1], "sh already stopped");
}

// Stored program and arguments ignored by the start without arguments.
TEST_F(ProcessTest, StartUsesTheStoredProgramAndArguments)
{
    const auto process = Make();
    process->SetProgram(Shell);
    process->SetArguments({"-c", "exit 4"});
    process->Start(false);
    ASSERT_TRUE(process->WaitForStarted(Wait));
    ASSERT_TRUE(process->WaitForFinished(Wait));
    EXPECT_EQ(process->ExitCode(), 4);
}

// The start line with the wrong working directory or without the program.
TEST_F(ProcessTest, StartLogsTheCommandAndTheWorkingDirectory)
{
    const auto fromProgram = Make();
    ASSERT_EQ(fromProgram->Execute(Shell, {"-c", "exit 0"}, Wait, ""), 0);
    EXPECT_THAT(Log()->MessagesAt(Level::Debug), ElementsAre("Start /bin/sh -c exit 0 (Working directory =/bin)"));

    Log()->Clear();
    Log()->SetLevel(Level::Debug);
    const QString given = QString::fromStdString(folder.Path().string());
    const auto inFolder = Make(ProcessForwardOutputMode::None, given);
    ASSERT_EQ(inFolder->Execute(Shell, {"-c", "pwd"}, Wait, ""), 0);
    EXPECT_THAT(Log()->MessagesAt(Level::Debug),
                ElementsAre("Start /bin/sh -c pwd (Working directory =" + folder.Path().string() + ")"));
    EXPECT_EQ(inFolder->ReadAllStandardOutput(), given + "\n");
}

// A password shown in any log line, masked in what the child receives, or the program masked.
TEST_F(ProcessTest, PasswordWordsAreMaskedInEveryLogLineOnly)
{
    const auto process = Make(ProcessForwardOutputMode::Log, QString(), {"secret", ""});
    const int code = process->Execute(
        Shell, {"-c", "test \"$0\" = user:secret && echo \"got $0\" && echo \"err $0\" >&2 && printf 'rest secret'",
                "user:secret"},
        Wait, "");
    EXPECT_EQ(code, 0);
    const auto messages = Log()->Messages();
    for (const auto& message : messages)
        EXPECT_THAT(message, ::testing::Not(HasSubstr("secret")));
    EXPECT_THAT(Log()->MessagesAt(Level::Debug),
                ElementsAre(HasSubstr("Start /bin/sh -c test \"$0\" = user:******** && echo")));
    EXPECT_THAT(Log()->MessagesAt(Level::Info), ElementsAre("[sh] got user:********"));
    EXPECT_THAT(Log()->MessagesAt(Level::Warning), ElementsAre("[sh] err user:********"));
    EXPECT_THAT(Log()->MessagesAt(Level::Trace), ElementsAre("Process finished with code 0 and output rest ********"));
}

// A detached start that waits, reports an end by signal, or stays registered after a failure.
TEST_F(ProcessTest, StartDetachedRunsInTheCallersFolderAndCompletesAtOnce)
{
    const auto process = Make(ProcessForwardOutputMode::None, QStringLiteral("/"), {"secret"});
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.Path().string())));
    const std::string marker = (folder.Path() / "where").string();
    process->StartDetached(Shell, {"-c", "pwd > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"", QString::fromStdString(marker),
                                   "secret"});
    EXPECT_EQ(completions, 1);
    EXPECT_THAT(Log()->MessagesAt(Level::Trace), ElementsAre(HasSubstr("Start detached /bin/sh -c pwd")));
    EXPECT_THAT(Log()->MessagesAt(Level::Trace), ElementsAre(HasSubstr(" ********")));
    ASSERT_TRUE(RunEventLoopUntil([&] { return !ReadFile(marker).empty(); }));
    EXPECT_EQ(ReadFile(marker), folder.Path().string() + "\n");

    process->StartDetached(QString::fromStdString((folder.Path() / "none").string()), {});
    EXPECT_EQ(completions, 2);
    EXPECT_THAT(finished, IsEmpty());
}

// Forwarding that shows a line before its end, drops the line end or shows a password.
TEST_F(ProcessTest, ConsoleForwardsCompleteLinesOfBothChannels)
{
    const auto process = Make(ProcessForwardOutputMode::Console, QString(), {"secret"});
    ::testing::internal::CaptureStdout();
    const int code = process->Execute(Shell, {"-c", "echo one secret; echo two >&2; printf three"}, Wait, "");
    const std::string shown = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    EXPECT_THAT(shown, HasSubstr("[sh] one ********\n"));
    EXPECT_THAT(shown, HasSubstr("[sh] two\n"));
    EXPECT_THAT(shown, ::testing::Not(HasSubstr("three")));
    EXPECT_EQ(shown.size(), std::string("[sh] one ********\n[sh] two\n").size());
}

// A carriage return removed with the line feed, or the channels' levels swapped.
TEST_F(ProcessTest, LogModeKeepsCarriageReturnsAndDropsLineFeeds)
{
    const auto process = Make(ProcessForwardOutputMode::Log);
    ASSERT_EQ(process->Execute(Shell, {"-c", "printf 'warn\\r\\n' >&2; echo out"}, Wait, ""), 0);
    EXPECT_THAT(Log()->MessagesAt(Level::Warning), ElementsAre("[sh] warn\r"));
    EXPECT_THAT(Log()->MessagesAt(Level::Info), ElementsAre("[sh] out"));
}

// The end line at Trace shows the output and leaves it to the caller, as without Trace.
TEST_F(ProcessTest, FinishedLineLeavesTheOutputReadable)
{
    const auto traced = Make();
    ASSERT_EQ(traced->Execute(Shell, {"-c", "echo hi"}, Wait, ""), 0);
    EXPECT_THAT(Log()->MessagesAt(Level::Trace), ElementsAre("Process finished with code 0 and output hi\n"));
    EXPECT_EQ(traced->ReadAllStandardOutput(), QStringLiteral("hi\n"));
    EXPECT_EQ(traced->ReadAllStandardOutput(), QString()) << "read once";

    Log()->SetLevel(Level::Debug);
    const auto untraced = Make();
    ASSERT_EQ(untraced->Execute(Shell, {"-c", "echo hi"}, Wait, ""), 0);
    EXPECT_EQ(untraced->ReadAllStandardOutput(), QStringLiteral("hi\n"));
}

// Standard input that never arrives, or an environment that replaces the caller's.
TEST_F(ProcessTest, StandardInputAndEnvironmentReachTheChild)
{
    qputenv("ORU_PROCESS_INHERITED", "kept");
    const auto process = Make();
    process->SetEnvironment({{"ORU_PROCESS_ADDED", "value é"}, {"ORU_PROCESS_INHERITED", "over"}});
    EXPECT_EQ(process->Execute(Shell,
                               {"-c", "read line; test \"$line\" = hello && test \"$ORU_PROCESS_ADDED\" = 'value é' "
                                      "&& test \"$ORU_PROCESS_INHERITED\" = over && test -n \"$PATH\""},
                               Wait, std::string("hello\n\0ignored", 14)),
              0);
}

// Nothing logged, or a crash, with a factory that gives no logger.
TEST_F(ProcessTest, NullLoggerChangesNothingButTheLog)
{
    RecordingLoggerFactory none(true);
    Process process(none, ProcessForwardOutputMode::Log, QString());
    EXPECT_EQ(process.Execute(Shell, {"-c", "echo out; exit 2"}, Wait, ""), 2);
    process.Stop();
    process.Restart();
    EXPECT_TRUE(process.WaitForFinished(Wait));
}

struct RegistrationCase
{
    const char* name;
    std::function<std::shared_ptr<IProcess>(ProcessFactory&)> create;
    bool withTimeOut;
};

class ProcessFactoryTest : public ProcessTest, public ::testing::WithParamInterface<RegistrationCase>
{
};

// A console process dropped by the registry's time-out, or a process not registered at all.
TEST_P(ProcessFactoryTest, RegistersEachProcessOnce)
{
    RecordingPendingTasks registry;
    ProcessFactory factory(registry, loggers);
    const auto process = GetParam().create(factory);
    ASSERT_EQ(registry.added.size(), 1u);
    EXPECT_EQ(registry.added[0].task.get(), static_cast<IAsync*>(process.get()));
    EXPECT_EQ(registry.added[0].withTimeOut, GetParam().withTimeOut);
    EXPECT_THAT(loggers.Names(), Contains("Process"));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ProcessFactoryTest,
    ::testing::Values(
        RegistrationCase{"Plain", [](ProcessFactory& f) { return f.Create(); }, true},
        RegistrationCase{"WorkingDirectory", [](ProcessFactory& f) { return f.Create(QStringLiteral("/")); }, true},
        RegistrationCase{"Console", [](ProcessFactory& f) { return f.Create(ProcessForwardOutputMode::Console); },
                         false},
        RegistrationCase{"Log", [](ProcessFactory& f) { return f.Create(ProcessForwardOutputMode::Log); }, true},
        RegistrationCase{"NoForwarding", [](ProcessFactory& f) { return f.Create(ProcessForwardOutputMode::None); },
                         true},
        RegistrationCase{"FullWithTimeOut",
                         [](ProcessFactory& f) { return f.Create(ProcessForwardOutputMode::Console, "/", true); },
                         true},
        RegistrationCase{"FullWithoutTimeOut",
                         [](ProcessFactory& f) { return f.Create(ProcessForwardOutputMode::Log, "/", false); },
                         false}),
    [](const auto& info) { return std::string(info.param.name); });

class ProcessRegistryTest : public ProcessTest
{
protected:
    Oru::Wy::Core::TimerFactory timers;
    Oru::Wy::Core::PendingTaskFactory pendingTaskFactory{timers, loggers};
    Oru::Wy::Core::PendingTasks registry{pendingTaskFactory, loggers};
    ProcessFactory factory{registry, loggers, {"secret"}};
};

// A process dropped by its caller that dies before its end, or is never released.
TEST_F(ProcessRegistryTest, RegistryKeepsAStartedProcessUntilItEnds)
{
    std::weak_ptr<IProcess> watched;
    int ends = 0;
    {
        const auto process = factory.Create();
        QObject::connect(process.get(), &IProcess::Finished, [&ends](int) { ++ends; });
        process->Start(Shell, {"-c", "exit 0"});
        watched = process;
    }
    EXPECT_FALSE(watched.expired());
    EXPECT_TRUE(RunEventLoopUntil([&] { return watched.expired(); }));
    EXPECT_EQ(ends, 1);
}

// A completion that arrives after Execute returned, or a release in the middle of Execute.
TEST_F(ProcessRegistryTest, ExecuteDeliversItsEndInsideTheWait)
{
    std::weak_ptr<IProcess> watched;
    const auto process = factory.Create(ProcessForwardOutputMode::Log);
    watched = process;
    bool completed = false;
    QObject::connect(&process->Event, &AsyncEvent::Emitted, [&completed](const IAsync*, bool) { completed = true; });
    EXPECT_EQ(process->Execute(Shell, {"-c", "echo secret; exit 5"}, Wait, ""), 5);
    EXPECT_TRUE(completed);
    EXPECT_THAT(Log()->MessagesAt(Level::Info), ElementsAre("[sh] ********"));
}

// A failed wait that releases the only owner while the wait still runs.
TEST_F(ProcessRegistryTest, FailedWaitWithOnlyTheRegistryAsOwner)
{
    auto process = factory.Create();
    IProcess* raw = process.get();
    std::weak_ptr<IProcess> watched = process;
    process.reset();
    EXPECT_EQ(raw->Execute(QString::fromStdString((folder.Path() / "none").string()), {}, 2000, ""), -2);
    EXPECT_TRUE(watched.expired());
}

// A destroyed process that still reports the end of its child.
TEST_F(ProcessTest, DestroyedProcessReportsNothing)
{
    auto process = Make();
    process->Start(Shell, {"-c", "sleep 30"});
    ASSERT_TRUE(process->WaitForStarted(Wait));
    process.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_THAT(finished, IsEmpty());
    EXPECT_EQ(completions, 0);
}

} // namespace
