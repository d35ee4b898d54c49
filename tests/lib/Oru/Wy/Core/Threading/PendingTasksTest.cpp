// The pending-task registry: release on completion, the time-out, other threads.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Threading/PendingTask.h"
#include "Oru/Wy/Core/Threading/PendingTaskFactory.h"
#include "Oru/Wy/Core/Threading/PendingTasks.h"
#include "Oru/Wy/Core/Threading/TimerFactory.h"

#include "support/EventLoop.h"
#include "support/FakeAsync.h"
#include "support/FakeTimer.h"
#include "support/RecordingLoggerFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTimer>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Oru::Wy::Core;
using Oru::Testing::FakeAsync;
using Oru::Testing::FakeTimerFactory;
using Oru::Testing::RecordingLoggerFactory;
using Oru::Testing::RunEventLoopFor;
using Oru::Testing::RunEventLoopUntil;
using Level = oru::logging::ILogger::Level;
using namespace std::chrono_literals;

namespace {

class SlowOperation : public FakeAsync
{
    using FakeAsync::FakeAsync;
};

class SelfNamedOperation : public FakeAsync
{
public:
    std::string TypeName() const override { return "ExtractLogsCommand"; }
};

struct Emission
{
    const IAsync* sender;
    bool passed;
};

// Records every completion that `operation` announces, on whatever thread.
std::shared_ptr<std::vector<Emission>> RecordEmissions(IAsync& operation)
{
    auto emissions = std::make_shared<std::vector<Emission>>();
    QObject::connect(&operation.Event, &AsyncEvent::Emitted,
                     [emissions](const IAsync* sender, bool passed) { emissions->push_back({sender, passed}); });
    return emissions;
}

// Hands out what a test scripts instead of real pending tasks.
class ScriptedPendingTaskFactory : public IPendingTaskFactory
{
public:
    explicit ScriptedPendingTaskFactory(IPendingTaskFactory& real) : _real(real) {}

    std::shared_ptr<IPendingTask> Create(const std::shared_ptr<IAsync>& task) override
    {
        if (nullNext) {
            nullNext = false;
            return nullptr;
        }
        if (throwNext) {
            throwNext = false;
            throw Exception::InvalidArgument(ORU_SOURCE_INFO, "no timer");
        }
        return _real.Create(task);
    }
    std::shared_ptr<IPendingTask> CreateWithoutTimeOut(const std::shared_ptr<IAsync>& task) override
    {
        return _real.CreateWithoutTimeOut(task);
    }

    bool nullNext = false;
    bool throwNext = false;

private:
    IPendingTaskFactory& _real;
};

class PendingTasksTest : public testing::Test
{
protected:
    // An operation that only the registry holds once added: `weak` tells when
    // it is released.
    struct Operation
    {
        std::shared_ptr<SlowOperation> shared;
        SlowOperation* raw;
        std::weak_ptr<SlowOperation> weak;
    };

    static Operation MakeOperation()
    {
        auto shared = std::make_shared<SlowOperation>();
        SlowOperation* raw = shared.get();
        std::weak_ptr<SlowOperation> weak = shared;
        return {std::move(shared), raw, std::move(weak)};
    }

    std::vector<std::string> Warnings(const std::string& logger)
    {
        std::vector<std::string> warnings;
        for (const auto& record : loggers.Get(logger)->Records()) {
            if (record.level == Level::Warning)
                warnings.push_back(record.message);
        }
        return warnings;
    }

    RecordingLoggerFactory loggers;
    FakeTimerFactory timers;
    PendingTaskFactory factory{timers, loggers};
    std::unique_ptr<PendingTasks> registry = std::make_unique<PendingTasks>(factory, loggers);
};

} // namespace

// The registry is the last owner: its completion must release it (and its
// timer) from within its own signal, with nothing left to fire later.
TEST_F(PendingTasksTest, CompletedOperationIsReleasedAtOnceAndItsTimerNeverFires)
{
    Operation operation = MakeOperation();
    registry->Add(operation.shared);
    operation.shared.reset();
    ASSERT_EQ(1u, timers.Count());
    const auto made = timers.MadeTimers()[0];
    EXPECT_TRUE(made.singleShot);
    EXPECT_EQ(std::vector<int>{300000}, timers.Timer(0)->Starts());

    operation.raw->End();

    EXPECT_TRUE(operation.weak.expired());
    EXPECT_EQ(nullptr, timers.Timer(0));
    EXPECT_TRUE(Warnings("PendingTask").empty());
    EXPECT_TRUE(Warnings("PendingTasks").empty());
}

// Completion a little later, through the event loop, as a real operation reports it.
TEST_F(PendingTasksTest, OperationEndingFromTheEventLoopIsReleased)
{
    Operation operation = MakeOperation();
    registry->Add(operation.shared);
    operation.shared.reset();
    QTimer::singleShot(10, [raw = operation.raw] { raw->End(); });
    EXPECT_TRUE(RunEventLoopUntil([&] { return operation.weak.expired(); }));
    EXPECT_EQ(nullptr, timers.Timer(0));
}

struct TimeOutCase
{
    const char* label;
    std::function<std::shared_ptr<FakeAsync>()> make;
    const char* message;
};

void PrintTo(const TimeOutCase& value, std::ostream* out)
{
    *out << value.label;
}

class PendingTasksTimeOutTest : public PendingTasksTest, public testing::WithParamInterface<TimeOutCase>
{
};

// The log line is the operation's own (virtual) TypeName, then " has timed out",
// at Warning with this statement's place; the completion is emitted on the
// operation's behalf with true, and the registry releases it.
TEST_P(PendingTasksTimeOutTest, TimedOutOperationIsLoggedEndedAndReleased)
{
    std::shared_ptr<FakeAsync> operation = GetParam().make();
    const std::weak_ptr<FakeAsync> weak = operation;
    const auto emissions = RecordEmissions(*operation);
    registry->Add(operation);
    const IAsync* raw = operation.get();
    operation.reset();

    ASSERT_TRUE(timers.Timer(0)->Fire());

    ASSERT_EQ(1u, emissions->size());
    EXPECT_EQ(raw, (*emissions)[0].sender);
    EXPECT_TRUE((*emissions)[0].passed);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(nullptr, timers.Timer(0));
    const auto records = loggers.Get("PendingTask")->Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(Level::Warning, records[0].level);
    EXPECT_EQ(GetParam().message, records[0].message);
    EXPECT_THAT(records[0].file, testing::EndsWith("Threading/PendingTask.cpp"));
    EXPECT_GT(records[0].line, 0u);
    EXPECT_TRUE(loggers.Get("PendingTasks")->Records().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, PendingTasksTimeOutTest,
    testing::Values(TimeOutCase{"DefaultName", [] { return std::make_shared<SlowOperation>(); },
                                "SlowOperation has timed out"},
                    TimeOutCase{"OwnName", [] { return std::make_shared<SelfNamedOperation>(); },
                                "ExtractLogsCommand has timed out"}),
    [](const testing::TestParamInfo<TimeOutCase>& info) { return std::string(info.param.label); });

struct LevelCase
{
    const char* label;
    Level level;
    bool logged;
};

void PrintTo(const LevelCase& value, std::ostream* out)
{
    *out << value.label;
}

class PendingTasksTimeOutLevelTest : public PendingTasksTest, public testing::WithParamInterface<LevelCase>
{
};

// The level only decides the log line: the operation ends and goes whatever it is.
TEST_P(PendingTasksTimeOutLevelTest, LevelDecidesTheLineOnly)
{
    loggers.Get("PendingTask")->SetLevel(GetParam().level);
    Operation operation = MakeOperation();
    const auto emissions = RecordEmissions(*operation.shared);
    registry->Add(operation.shared);
    operation.shared.reset();

    ASSERT_TRUE(timers.Timer(0)->Fire());

    EXPECT_EQ(GetParam().logged ? 1u : 0u, loggers.Get("PendingTask")->Records().size());
    EXPECT_EQ(1u, emissions->size());
    EXPECT_TRUE(operation.weak.expired());
}

INSTANTIATE_TEST_SUITE_P(Levels, PendingTasksTimeOutLevelTest,
                         testing::Values(LevelCase{"Trace", Level::Trace, true},
                                         LevelCase{"Warning", Level::Warning, true},
                                         LevelCase{"Error", Level::Error, false},
                                         LevelCase{"NoLog", Level::NoLog, false}),
                         [](const testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.label); });

// A factory without loggers must not break the time-out.
TEST(PendingTasksNullLoggerTest, TimeOutWorksWithoutLoggers)
{
    RecordingLoggerFactory loggers(true);
    FakeTimerFactory timers;
    PendingTaskFactory factory(timers, loggers);
    PendingTasks registry(factory, loggers);
    auto operation = std::make_shared<SlowOperation>();
    const std::weak_ptr<SlowOperation> weak = operation;
    const auto emissions = RecordEmissions(*operation);
    registry.Add(operation);
    operation.reset();

    ASSERT_TRUE(timers.Timer(0)->Fire());

    EXPECT_EQ(1u, emissions->size());
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ((std::vector<std::string>{"PendingTasks", "PendingTask"}), loggers.Names());
}

// Without a time-out the timer is made but never started, and the registry
// keeps the operation until it ends.
TEST_F(PendingTasksTest, OperationWithoutTimeOutStaysUntilItEnds)
{
    Operation operation = MakeOperation();
    registry->AddWithoutTimeOut(operation.shared);
    operation.shared.reset();
    ASSERT_EQ(1u, timers.Count());
    EXPECT_TRUE(timers.MadeTimers()[0].singleShot);
    EXPECT_TRUE(timers.Timer(0)->Starts().empty());
    EXPECT_FALSE(timers.Timer(0)->Fire());

    RunEventLoopFor(20ms);
    EXPECT_FALSE(operation.weak.expired());

    operation.raw->End();
    EXPECT_TRUE(operation.weak.expired());
}

// Two entries and two connections: one completion removes both, and the
// second call of the slot finds nothing, with no warning.
TEST_F(PendingTasksTest, OperationAddedTwiceGoesWithItsOneCompletion)
{
    Operation operation = MakeOperation();
    registry->Add(operation.shared);
    registry->AddWithoutTimeOut(operation.shared);
    operation.shared.reset();
    ASSERT_EQ(2u, timers.Count());

    operation.raw->End();

    EXPECT_TRUE(operation.weak.expired());
    EXPECT_EQ(nullptr, timers.Timer(0));
    EXPECT_EQ(nullptr, timers.Timer(1));
    EXPECT_TRUE(Warnings("PendingTasks").empty());
}

// Removal keeps the other operations, whichever way they were added.
TEST_F(PendingTasksTest, CompletionRemovesOnlyItsOwnOperation)
{
    Operation first = MakeOperation();
    Operation second = MakeOperation();
    Operation third = MakeOperation();
    registry->Add(first.shared);
    registry->AddWithoutTimeOut(second.shared);
    registry->Add(third.shared);
    first.shared.reset();
    second.shared.reset();
    third.shared.reset();

    second.raw->End();
    EXPECT_FALSE(first.weak.expired());
    EXPECT_TRUE(second.weak.expired());
    EXPECT_FALSE(third.weak.expired());

    ASSERT_TRUE(timers.Timer(2)->Fire());
    EXPECT_FALSE(first.weak.expired());
    EXPECT_TRUE(third.weak.expired());

    first.raw->End();
    EXPECT_TRUE(first.weak.expired());
}

// An operation that ends again after its removal finds nothing to remove.
TEST_F(PendingTasksTest, OperationEndingAgainAfterRemovalChangesNothing)
{
    auto operation = std::make_shared<SlowOperation>();
    auto other = std::make_shared<SlowOperation>();
    const std::weak_ptr<SlowOperation> otherWeak = other;
    registry->Add(operation);
    registry->Add(other);
    other.reset();
    operation->End();
    operation->End();
    EXPECT_FALSE(otherWeak.expired());
    EXPECT_TRUE(Warnings("PendingTasks").empty());
}

// A null sender is refused with the exact text and the list stays as it was.
TEST_F(PendingTasksTest, NullSenderIsRefusedAndChangesNothing)
{
    Operation operation = MakeOperation();
    registry->Add(operation.shared);
    operation.shared.reset();
    try {
        registry->OnTaskTerminated(nullptr);
        FAIL() << "no exception";
    } catch (const Exception::PreCondition& e) {
        EXPECT_STREQ("PreCondition sender Sender is null", e.what());
    }
    EXPECT_FALSE(operation.weak.expired());
    ASSERT_NE(nullptr, timers.Timer(0));

    // The mutex was released on the way out: a later completion still gets in.
    operation.raw->End();
    EXPECT_TRUE(operation.weak.expired());
}

// A pending task without an operation (or no pending task at all) must not
// crash Add or its time-out, and goes with a warning at the next completion.
TEST_F(PendingTasksTest, EntriesWithoutOperationAreDroppedWithAWarningAtTheNextCompletion)
{
    ScriptedPendingTaskFactory scripted(factory);
    PendingTasks own(scripted, loggers);
    own.Add(nullptr);
    scripted.nullNext = true;
    own.Add(std::make_shared<SlowOperation>());
    ASSERT_EQ(1u, timers.Count());
    auto nullTaskTimer = timers.Timer(0);
    EXPECT_TRUE(nullTaskTimer->Fire());
    EXPECT_TRUE(loggers.Get("PendingTask")->Records().empty());
    nullTaskTimer.reset();

    auto operation = std::make_shared<SlowOperation>();
    const std::weak_ptr<SlowOperation> weak = operation;
    own.Add(operation);
    operation->End();

    EXPECT_EQ((std::vector<std::string>{"Task is null and will be removed", "Task is null and will be removed"}),
              Warnings("PendingTasks"));
    EXPECT_EQ(nullptr, timers.Timer(0));
    EXPECT_EQ(nullptr, timers.Timer(1));
    operation.reset();
    EXPECT_TRUE(weak.expired());

    // Dropped for good: the next completion warns no more.
    auto later = std::make_shared<SlowOperation>();
    own.Add(later);
    later->End();
    EXPECT_EQ(2u, Warnings("PendingTasks").size());
}

// The registry's destructor releases what it holds without ending anything.
TEST_F(PendingTasksTest, DestroyedRegistryReleasesWithoutEmitting)
{
    Operation timed = MakeOperation();
    Operation untimed = MakeOperation();
    const auto timedEmissions = RecordEmissions(*timed.shared);
    const auto untimedEmissions = RecordEmissions(*untimed.shared);
    registry->Add(timed.shared);
    registry->AddWithoutTimeOut(untimed.shared);
    timed.shared.reset();
    untimed.shared.reset();

    registry.reset();

    EXPECT_TRUE(timed.weak.expired());
    EXPECT_TRUE(untimed.weak.expired());
    EXPECT_TRUE(timedEmissions->empty());
    EXPECT_TRUE(untimedEmissions->empty());
    ASSERT_EQ(2u, timers.Count());
    EXPECT_EQ(nullptr, timers.Timer(0));
    EXPECT_EQ(nullptr, timers.Timer(1));
}

// Releasing happens outside the registry's lock: an operation whose destructor
// registers a follow-up must not deadlock on the non-recursive mutex.
TEST_F(PendingTasksTest, OperationWhoseDestructorAddsAnotherDoesNotDeadlock)
{
    Operation followUp = MakeOperation();
    auto operation = std::make_shared<SlowOperation>([&] { registry->Add(followUp.shared); });
    registry->Add(operation);
    SlowOperation* raw = operation.get();
    operation.reset();

    raw->End();

    followUp.shared.reset();
    ASSERT_FALSE(followUp.weak.expired());
    followUp.raw->End();
    EXPECT_TRUE(followUp.weak.expired());
}

// An operation that announces its end from its destructor finds the registry
// whole, whether it goes through a completion or with the registry.
TEST_F(PendingTasksTest, OperationEmittingFromItsDestructorFindsTheRegistryWhole)
{
    SlowOperation* ending = nullptr;
    SlowOperation* staying = nullptr;
    auto first = std::make_shared<SlowOperation>([&] { ending->End(); });
    auto second = std::make_shared<SlowOperation>([&] { staying->End(); });
    ending = first.get();
    staying = second.get();
    const std::weak_ptr<SlowOperation> weakFirst = first;
    const std::weak_ptr<SlowOperation> weakSecond = second;
    registry->Add(first);
    registry->Add(second);
    first.reset();
    second.reset();

    ending->End();
    EXPECT_TRUE(weakFirst.expired());
    EXPECT_FALSE(weakSecond.expired());

    registry.reset();
    EXPECT_TRUE(weakSecond.expired());
}

// An operation ending on another thread has the removal queued to the
// registry's thread: the list is never changed from the foreign thread.
TEST_F(PendingTasksTest, CompletionFromAnotherThreadIsHandledOnTheRegistryThread)
{
    std::thread::id destroyedOn;
    auto operation = std::make_shared<SlowOperation>([&] { destroyedOn = std::this_thread::get_id(); });
    const std::weak_ptr<SlowOperation> weak = operation;
    registry->Add(operation);
    SlowOperation* raw = operation.get();
    operation.reset();

    std::thread([raw] { raw->End(); }).join();
    EXPECT_FALSE(weak.expired());

    EXPECT_TRUE(RunEventLoopUntil([&] { return weak.expired(); }));
    EXPECT_EQ(std::this_thread::get_id(), destroyedOn);
    EXPECT_EQ(nullptr, timers.Timer(0));
}

// Added from a thread without an event loop, the pending task and its timer are
// still made on the registry's thread, where the timer can run and be released.
TEST_F(PendingTasksTest, AddFromAnotherThreadMakesThePendingTaskOnTheRegistryThread)
{
    Operation timed = MakeOperation();
    Operation untimed = MakeOperation();
    std::thread([&] {
        registry->Add(timed.shared);
        registry->AddWithoutTimeOut(untimed.shared);
    }).join();
    timed.shared.reset();
    untimed.shared.reset();
    EXPECT_FALSE(timed.weak.expired());

    ASSERT_TRUE(RunEventLoopUntil([&] { return timers.Count() == 2; }));
    const auto made = timers.MadeTimers();
    EXPECT_EQ(std::this_thread::get_id(), made[0].thread);
    EXPECT_EQ(std::this_thread::get_id(), made[1].thread);
    EXPECT_EQ(std::vector<int>{300000}, timers.Timer(0)->Starts());
    EXPECT_TRUE(timers.Timer(1)->Starts().empty());

    ASSERT_TRUE(timers.Timer(0)->Fire());
    EXPECT_TRUE(timed.weak.expired());
    EXPECT_EQ("SlowOperation has timed out", loggers.Get("PendingTask")->Messages().at(0));
    untimed.raw->End();
    EXPECT_TRUE(untimed.weak.expired());
}

// Ending before the registry's thread got to it must still release the
// operation (no lost completion) and make no pending task for it.
TEST_F(PendingTasksTest, OperationAddedFromAnotherThreadThatEndsAtOnceIsReleased)
{
    Operation operation = MakeOperation();
    std::thread([&] { registry->AddWithoutTimeOut(operation.shared); }).join();
    operation.shared.reset();

    operation.raw->End();
    EXPECT_TRUE(operation.weak.expired());

    RunEventLoopFor(20ms);
    EXPECT_EQ(0u, timers.Count());
}

// Adds racing from several threads lose no entry.
TEST_F(PendingTasksTest, ConcurrentAddsAreAllRegistered)
{
    constexpr int threadCount = 4;
    constexpr int perThread = 25;
    std::vector<Operation> operations;
    for (int i = 0; i < threadCount * perThread; ++i)
        operations.push_back(MakeOperation());
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                registry->Add(operations[t * perThread + i].shared);
        });
    }
    // The registry's own thread adds at the same time.
    auto local = MakeOperation();
    for (int i = 0; i < perThread; ++i)
        registry->AddWithoutTimeOut(local.shared);
    for (auto& thread : threads)
        thread.join();
    for (auto& operation : operations)
        operation.shared.reset();
    local.shared.reset();

    ASSERT_TRUE(RunEventLoopUntil([&] { return timers.Count() == (threadCount + 1) * perThread; }));
    for (auto& operation : operations) {
        ASSERT_FALSE(operation.weak.expired());
        operation.raw->End();
        EXPECT_TRUE(operation.weak.expired());
    }
    local.raw->End();
    EXPECT_TRUE(local.weak.expired());
}

namespace {
std::mutex qtMessagesMutex;
std::vector<std::string> qtMessages;

void RecordQtMessage(QtMsgType /*type*/, const QMessageLogContext& /*context*/, const QString& message)
{
    std::lock_guard<std::mutex> lock(qtMessagesMutex);
    qtMessages.push_back(message.toStdString());
}
} // namespace

// With real Qt timers, an Add from a plain thread must not start a timer there
// (Qt warns and the time-out never runs) nor leave one to be stopped from
// the registry's thread.
TEST(PendingTasksRealTimerTest, AddFromAnotherThreadLeavesQtNothingToWarnAbout)
{
    const QtMessageHandler previous = qInstallMessageHandler(RecordQtMessage);
    {
        RecordingLoggerFactory loggers;
        TimerFactory timers;
        PendingTaskFactory factory(timers, loggers);
        PendingTasks registry(factory, loggers);
        auto ending = std::make_shared<SlowOperation>();
        auto staying = std::make_shared<SlowOperation>();
        const std::weak_ptr<SlowOperation> endingWeak = ending;
        std::thread([&] {
            registry.Add(ending);
            registry.Add(staying);
        }).join();
        RunEventLoopFor(20ms);
        ending->End();
        ending.reset();
        EXPECT_TRUE(endingWeak.expired());
        staying.reset();
    }
    RunEventLoopFor(20ms);
    qInstallMessageHandler(previous);
    std::lock_guard<std::mutex> lock(qtMessagesMutex);
    EXPECT_EQ(std::vector<std::string>{}, qtMessages);
}

// A pending task that cannot be made for an operation added from another
// thread must not throw into the event loop, nor keep the operation.
TEST_F(PendingTasksTest, FailedCreationForAnotherThreadsAddIsLoggedAndReleasesTheOperation)
{
    ScriptedPendingTaskFactory scripted(factory);
    PendingTasks own(scripted, loggers);
    scripted.throwNext = true;
    Operation operation = MakeOperation();
    std::thread([&] { own.Add(operation.shared); }).join();
    operation.shared.reset();

    EXPECT_TRUE(RunEventLoopUntil([&] { return operation.weak.expired(); }));
    const auto records = loggers.Get("PendingTasks")->Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(Level::Error, records[0].level);
    EXPECT_EQ("SlowOperation could not be registered: no timer", records[0].message);
}
