// Start-up sequences: step order, failures and exceptions, steps that finish later, nesting, the builder.
#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializableBase.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializableBuilder.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializableBuilderFactory.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializationSequence.h"

#include "support/EventLoop.h"
#include "support/RecordingLoggerFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Oru::Wy::Qt::Core;
using Oru::Testing::RecordingLogger;
using Oru::Testing::RecordingLoggerFactory;
using Oru::Testing::RunEventLoopUntil;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Level = oru::logging::ILogger::Level;

namespace {

// A step whose Initialize does what the test scripted and records the calls.
class ScriptedStep : public InitializableBase
{
public:
    // Succeed, Fail and Throw take effect before Initialize returns, Later only once the event
    // loop runs. Nothing stays silent, which leaves the step pending so that a test can inspect
    // the sequence midway.
    enum class Outcome
    {
        Succeed,
        Fail,
        Throw,
        Later,
        Nothing,
    };

    // The event list is held by reference and shared by the steps of a test, which is what makes
    // the order between steps visible. It must outlive the step.
    ScriptedStep(std::string name, std::vector<std::string>& events, Outcome outcome = Outcome::Succeed)
        : _name(std::move(name)), _events(events), outcome(outcome)
    {
        // Connected in the constructor, before a sequence can attach its own receivers. Qt calls
        // receivers in the order they were connected, so "A initialized" is recorded before the
        // sequence moves on to the next step.
        connect(this, &IInitializable::Initialized, [this] { _events.push_back(_name + " initialized"); });
    }

    // The call is counted and "started" recorded before the outcome is played, so a step that
    // throws leaves its trace too.
    void Initialize() override
    {
        ++initializeCalls;
        _events.push_back(_name + " started");
        switch (outcome) {
        case Outcome::Succeed:
            emit Initialized();
            break;
        case Outcome::Fail:
            emit InitializationFailed(error);
            break;
        case Outcome::Throw:
            // A thrower that is set replaces the standard exception. If it is empty, or returns
            // without throwing, the runtime_error below is thrown, so this outcome never falls
            // through to the next case.
            if (thrower)
                thrower();
            throw std::runtime_error(_name + " broke");
        case Outcome::Later:
            // A zero timer fires on a later pass of the event loop, after Initialize has returned.
            // Passing this as the context drops the call if the step is destroyed first.
            QTimer::singleShot(0, this, [this] { emit Initialized(); });
            break;
        case Outcome::Nothing:
            break;
        }
    }

    std::string ToString() const override { return _name; }

    int initializeCalls = 0;
    // Kept as a shared pointer so that a test can check that the very same object reaches the
    // sequence's receivers.
    std::shared_ptr<InitializationError> error = std::make_shared<InitializationError>("T", "M");
    std::function<void()> thrower;

private:
    std::string _name;
    std::vector<std::string>& _events;

public:
    // Public and changeable, so that one step can fail in one run and succeed in the next. It is
    // declared after the private members to match the order of the constructor's initialisers.
    Outcome outcome;
};

using Outcome = ScriptedStep::Outcome;

// Keeps the loggers and the event list alive for the whole test body. Steps hold a reference to
// the list, and members of the fixture are destroyed after the test's local steps and sequences.
class InitializationSequenceTest : public ::testing::Test
{
protected:
    std::shared_ptr<ScriptedStep> Step(const std::string& name, Outcome outcome = Outcome::Succeed)
    {
        return std::make_shared<ScriptedStep>(name, events, outcome);
    }

    // Records the sequence's own signals among the steps' events.
    std::shared_ptr<InitializationSequence> Observed(const Oru::Hsk::List<std::shared_ptr<IInitializable>>& steps)
    {
        auto sequence = std::make_shared<InitializationSequence>(steps, loggers);
        // The receivers are attached before Initialize is called, so a run that finishes inside
        // that call is still recorded from its first signal.
        QObject::connect(sequence.get(), &InitializationSequence::CurrentItemChanged,
                         [this] { events.push_back("changed"); });
        QObject::connect(sequence.get(), &IInitializable::Initialized, [this] { events.push_back("sequence initialized"); });
        QObject::connect(sequence.get(), &IInitializable::InitializationFailed,
                         [this](const std::shared_ptr<InitializationError>& error) {
                             // The pointer is stored as received, not copied into a new error, so
                             // tests can compare identity.
                             failures.push_back(error);
                             events.push_back("sequence failed");
                         });
        return sequence;
    }

    // Sequences log under this one name, so the lines of an inner and an outer sequence land in
    // the same recorder.
    std::shared_ptr<RecordingLogger> Log() { return loggers.Get("InitializationSequence"); }

    RecordingLoggerFactory loggers;
    std::vector<std::string> events;
    std::vector<std::shared_ptr<InitializationError>> failures;
};

// An empty sequence that never reports, or reports a step that is not there.
TEST_F(InitializationSequenceTest, EmptySequenceSucceedsInsideInitialize)
{
    const auto sequence = Observed({});
    sequence->Initialize();
    EXPECT_THAT(events, ElementsAre("sequence initialized"));
    EXPECT_TRUE(sequence->IsInitialized());
    EXPECT_EQ(sequence->CurrentIndex(), 0u);
    // With no steps, index 0 is already past the end, so there is no current item.
    EXPECT_EQ(sequence->CurrentItem(), nullptr);
    EXPECT_EQ(sequence->ToString(), "InitializationSequence");
}

// Steps run out of order, a step skipped, signals in the wrong order, or success lines missing.
TEST_F(InitializationSequenceTest, StepsThatFinishAtOnceCompleteInsideInitialize)
{
    const auto sequence = Observed({Step("A"), Step("B"), Step("C")});
    EXPECT_FALSE(sequence->IsInitialized());
    sequence->Initialize();
    // "changed" precedes "started": the index already points at a step when that step begins.
    // Three steps give three "changed" events, and moving past the last one gives none, only the
    // final signal.
    EXPECT_THAT(events, ElementsAre("changed", "A started", "A initialized", "changed", "B started", "B initialized",
                                    "changed", "C started", "C initialized", "sequence initialized"));
    EXPECT_THAT(Log()->MessagesAt(Level::Debug), ElementsAre("A step succeeded", "B step succeeded", "C step succeeded"));
    // After success the index equals the number of steps, 3, one past the last valid position.
    EXPECT_EQ(sequence->CurrentIndex(), 3u);
    EXPECT_EQ(sequence->CurrentItem(), nullptr);
    EXPECT_TRUE(sequence->IsInitialized());
    EXPECT_THAT(failures, IsEmpty());
}

// A copy of the error handed on, a later step started after a failure, or the index moved.
TEST_F(InitializationSequenceTest, FailingStepStopsTheRunWithItsOwnError)
{
    const auto a = Step("A");
    const auto b = Step("B", Outcome::Fail);
    const auto c = Step("C");
    const auto sequence = Observed({a, b, c});
    sequence->Initialize();
    ASSERT_EQ(failures.size(), 1u);
    // Compares pointers, so an equal copy of the error would not pass.
    EXPECT_EQ(failures.front(), b->error);
    EXPECT_THAT(Log()->MessagesAt(Level::Debug), ElementsAre("A step succeeded", "B step failed. T. M"));
    // The index stays on the failed step, so CurrentItem tells which one stopped the run.
    EXPECT_EQ(sequence->CurrentIndex(), 1u);
    EXPECT_EQ(sequence->CurrentItem(), b);
    EXPECT_EQ(c->initializeCalls, 0);
    EXPECT_FALSE(sequence->IsInitialized());

    // The failed step's connections stay: a later success resumes the run.
    emit b->Initialized();
    // The success arrives while the index is still 1, so the run goes on with C at index 2 and
    // ends at 3.
    EXPECT_EQ(c->initializeCalls, 1);
    EXPECT_TRUE(sequence->IsInitialized());
    EXPECT_EQ(sequence->CurrentIndex(), 3u);
}

// An exception to throw from a step and a piece of the Debug line it must leave. A null thrower
// selects the step's own runtime_error.
struct ThrowCase
{
    const char* name;
    std::function<void()> thrower;
    const char* logged;
};

class InitializationSequenceThrowTest : public InitializationSequenceTest,
                                        public ::testing::WithParamInterface<ThrowCase>
{
};

// An exception that leaves Initialize, a failure with a title, or the exception not logged.
TEST_P(InitializationSequenceThrowTest, ThrowingStepBecomesAFailure)
{
    const auto a = Step("A", Outcome::Throw);
    a->thrower = GetParam().thrower;
    const auto b = Step("B");
    const auto sequence = Observed({a, b});
    EXPECT_NO_THROW(sequence->Initialize());
    ASSERT_EQ(failures.size(), 1u);
    // Receivers get this fixed text whatever was thrown; the exception's own words are looked for
    // in the log.
    EXPECT_EQ(failures.front()->ToString(), "Unhandled exception occurred during initialization");
    EXPECT_FALSE(failures.front()->HasTitle());
    // A caught BaseException's stack follows at Error.
    const auto errors = Log()->MessagesAt(Level::Error);
    // Must be fatal, because front() on an empty list is undefined.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), "Unhandled except occurred during initialization sequence");
    EXPECT_THAT(Log()->MessagesAt(Level::Debug), Contains(HasSubstr(GetParam().logged)));
    // A throw leaves the index where a reported failure does, on the step that caused it.
    EXPECT_EQ(sequence->CurrentIndex(), 0u);
    EXPECT_EQ(b->initializeCalls, 0);
}

// Covers a standard exception, a BaseException, and an int. The int has no what() to log, so a
// fixed text takes its place.
INSTANTIATE_TEST_SUITE_P(
    Exceptions, InitializationSequenceThrowTest,
    ::testing::Values(ThrowCase{"Standard", nullptr, "A broke"},
                      ThrowCase{"Base",
                                [] { throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "base broke"); },
                                "base broke"},
                      ThrowCase{"NotAnException", [] { throw 42; }, "Invalid exception"}),
    [](const auto& info) { return std::string(info.param.name); });

// A later step's exception that escapes the earlier step that started it.
TEST_F(InitializationSequenceTest, ExceptionOfALaterStepIsCaughtToo)
{
    // A succeeds at once, so B is started while A's Initialize is still on the stack, and B's
    // exception could travel up through A. One failure and index 1 show that it is reported once
    // and charged to B.
    const auto sequence = Observed({Step("A"), Step("B", Outcome::Throw)});
    EXPECT_NO_THROW(sequence->Initialize());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(sequence->CurrentIndex(), 1u);
}

// A receiver's exception on the final signal lost, or the flag left unset.
TEST_F(InitializationSequenceTest, ThrowingReceiverOfTheSuccessIsReportedAsAFailure)
{
    const auto sequence = Observed({Step("A")});
    // Connected after the recorder in Observed, so "sequence initialized" is written down before
    // this receiver throws.
    QObject::connect(sequence.get(), &IInitializable::Initialized, [] { throw std::runtime_error("receiver"); });
    EXPECT_NO_THROW(sequence->Initialize());
    EXPECT_THAT(events, ElementsAre("changed", "A started", "A initialized", "sequence initialized", "sequence failed"));
    // The flag was set by the success signal, and the failure that follows does not take it back.
    // Both signals can therefore come out of a single run.
    EXPECT_TRUE(sequence->IsInitialized());
}

// A step that finishes later blocks Initialize, or the next one starts too early.
TEST_F(InitializationSequenceTest, StepThatFinishesLaterResumesFromTheEventLoop)
{
    const auto a = Step("A", Outcome::Later);
    const auto b = Step("B");
    const auto sequence = Observed({a, b});
    sequence->Initialize();
    // Initialize has returned with A still pending, so the index has not moved.
    EXPECT_EQ(sequence->CurrentIndex(), 0u);
    EXPECT_EQ(b->initializeCalls, 0);
    // The timer's signal restarts the run, and B is then run from the event loop instead of from
    // Initialize.
    EXPECT_TRUE(RunEventLoopUntil([&] { return sequence->IsInitialized(); }));
    EXPECT_EQ(b->initializeCalls, 1);
}

// A step's repeated signal that advances the sequence again.
TEST_F(InitializationSequenceTest, RepeatedSignalOfAnEarlierStepIsIgnored)
{
    const auto a = Step("A");
    // B never reports, which holds the sequence at index 1 while A's late signals are sent.
    const auto b = Step("B", Outcome::Nothing);
    const auto c = Step("C");
    const auto sequence = Observed({a, b, c});
    sequence->Initialize();
    EXPECT_EQ(sequence->CurrentIndex(), 1u);
    // If this counted, the index would go from 1 to 2 and C would start while B is still pending.
    emit a->Initialized();
    emit a->InitializationFailed(std::make_shared<InitializationError>("late"));
    EXPECT_EQ(sequence->CurrentIndex(), 1u);
    EXPECT_EQ(c->initializeCalls, 0);
    EXPECT_THAT(failures, IsEmpty());
}

// A rerun that continues where the last one ended, or a flag cleared by it.
TEST_F(InitializationSequenceTest, InitializeStartsOverFromTheFirstStep)
{
    const auto a = Step("A");
    const auto b = Step("B", Outcome::Fail);
    const auto sequence = Observed({a, b});
    sequence->Initialize();
    // The first run stopped at index 1. Going back to 0 runs A again, so both steps reach two
    // calls and B's failure is reported twice.
    sequence->Initialize();
    EXPECT_EQ(a->initializeCalls, 2);
    EXPECT_EQ(b->initializeCalls, 2);
    EXPECT_EQ(failures.size(), 2u);

    b->outcome = Outcome::Succeed;
    sequence->Initialize();
    EXPECT_TRUE(sequence->IsInitialized());
    b->outcome = Outcome::Fail;
    sequence->Initialize();
    // The flag means that some run has succeeded, not that the latest one did.
    EXPECT_TRUE(sequence->IsInitialized()) << "the flag is never cleared";
}

// An inner sequence's progress seen outside, or the outer one advancing more than once.
TEST_F(InitializationSequenceTest, NestedSequenceCountsAsOneStep)
{
    // Built directly and not through Observed, so a "changed" in the list below can only come from
    // the outer sequence.
    const auto inner = std::make_shared<InitializationSequence>(
        Oru::Hsk::List<std::shared_ptr<IInitializable>>{Step("A"), Step("B")}, loggers);
    const auto after = Step("C");
    const auto outer = Observed({inner, after});
    outer->Initialize();
    // Two "changed" events for two outer steps: moving from A to B inside the inner sequence adds
    // none.
    EXPECT_THAT(events, ElementsAre("changed", "A started", "A initialized", "B started", "B initialized", "changed",
                                    "C started", "C initialized", "sequence initialized"));
    // The inner sequence is logged by its ToString text, after the lines of its own steps, since
    // it succeeds only when they are done.
    EXPECT_THAT(Log()->MessagesAt(Level::Debug),
                ElementsAre("A step succeeded", "B step succeeded", "InitializationSequence step succeeded",
                            "C step succeeded"));
    EXPECT_EQ(outer->CurrentIndex(), 2u);
    EXPECT_EQ(inner->CurrentIndex(), 2u);
}

// A nested failure that does not stop the outer run.
TEST_F(InitializationSequenceTest, NestedFailureStopsTheOuterSequence)
{
    const auto failing = Step("B", Outcome::Fail);
    const auto inner = std::make_shared<InitializationSequence>(
        Oru::Hsk::List<std::shared_ptr<IInitializable>>{Step("A"), failing}, loggers);
    const auto after = Step("C");
    const auto outer = Observed({inner, after});
    outer->Initialize();
    ASSERT_EQ(failures.size(), 1u);
    // The error object of the innermost step passes through both sequences unchanged.
    EXPECT_EQ(failures.front(), failing->error);
    EXPECT_EQ(after->initializeCalls, 0);
}

// A logger that must exist, or lines composed above the logger's level.
TEST_F(InitializationSequenceTest, LoggingFollowsTheLoggersLevel)
{
    Log()->SetLevel(Level::Info);
    const auto sequence = Observed({Step("A"), Step("B", Outcome::Fail)});
    sequence->Initialize();
    // Success and an ordinary failure are both logged at Debug, below the Info level set above, so
    // nothing remains. An exception would still leave a line at Error.
    EXPECT_THAT(Log()->Records(), IsEmpty());

    RecordingLoggerFactory nullLoggers(true);
    events.clear();
    // B throws here, which takes the path that logs at Error as well as Debug. The failure still
    // has to reach the receiver with this factory.
    InitializationSequence silent({Step("A"), Step("B", Outcome::Throw)}, nullLoggers);
    int failed = 0;
    QObject::connect(&silent, &IInitializable::InitializationFailed,
                     [&failed](const std::shared_ptr<InitializationError>&) { ++failed; });
    EXPECT_NO_THROW(silent.Initialize());
    EXPECT_EQ(failed, 1);
    // The sequence asks for its logger once, not again for each step or line.
    EXPECT_THAT(nullLoggers.Names(), ElementsAre("InitializationSequence"));
}

// Steps lost or reordered by the list operations, or the index touched by them.
TEST_F(InitializationSequenceTest, ListOperationsKeepTheIndex)
{
    InitializationSequence sequence(loggers);
    EXPECT_EQ(sequence.Count(), 0);
    const auto a = Step("A");
    sequence.AddItem(a);
    // B stays pending, so the run rests at index 1 while the list is exchanged.
    sequence.AddItem(Step("B", Outcome::Nothing));
    EXPECT_EQ(sequence.Count(), 2);
    sequence.Initialize();
    EXPECT_EQ(sequence.CurrentIndex(), 1u);
    const auto c = Step("C");
    sequence.SetItems({a, c});
    EXPECT_EQ(sequence.CurrentIndex(), 1u);
    // The index is a bare position, not tied to a step: position 1 was B and is C after the
    // exchange.
    EXPECT_EQ(sequence.CurrentItem(), c);
    // Reset moves the index back to 0, where A stands in the new list.
    sequence.Reset();
    EXPECT_EQ(sequence.CurrentItem(), a);
}

// A builder that keeps its steps after Build, loses their order, or drops null steps.
TEST_F(InitializationSequenceTest, BuilderBuildsTheStepsGivenSinceTheLastBuild)
{
    InitializableBuilderFactory factory(loggers);
    const auto builder = factory.Create();
    EXPECT_NE(builder, factory.Create());
    // The null step is counted, giving 3. This sequence is not run, only counted.
    builder->WithInitializable(Step("A")).WithInitializable(Step("B")).WithInitializable(nullptr);
    // Build returns the interface, so the cast is needed to reach Count.
    const auto first = std::dynamic_pointer_cast<InitializationSequence>(builder->Build());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Count(), 3);
    const auto second = std::dynamic_pointer_cast<InitializationSequence>(builder->Build());
    ASSERT_NE(second, nullptr);
    // Build hands over the collected steps and leaves the builder empty, so a second call at once
    // gives a sequence of no steps.
    EXPECT_EQ(second->Count(), 0);

    const auto step = Step("C");
    builder->WithInitializable(step);
    const auto third = builder->Build();
    third->Initialize();
    EXPECT_EQ(step->initializeCalls, 1);
    EXPECT_TRUE(third->IsInitialized());
}

// The flag of the base set before a step succeeded, or not at all.
TEST(InitializableBaseTest, FlagFollowsTheFirstSuccess)
{
    std::vector<std::string> events;
    // The list is declared before the step, so it is destroyed after it.
    ScriptedStep step("A", events, Outcome::Fail);
    EXPECT_FALSE(step.IsInitialized());
    step.Initialize();
    EXPECT_FALSE(step.IsInitialized());
    bool seenByReceiver = false;
    // Reads the flag from inside the signal. It must already be true there, because receivers of
    // the success may rely on it.
    QObject::connect(&step, &IInitializable::Initialized, [&] { seenByReceiver = step.IsInitialized(); });
    step.outcome = Outcome::Succeed;
    step.Initialize();
    EXPECT_TRUE(step.IsInitialized());
    EXPECT_TRUE(seenByReceiver);
}

} // namespace
