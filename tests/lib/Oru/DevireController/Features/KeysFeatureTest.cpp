// The key feature: every transition of the key-state machine, its log lines, the signals and the state texts.
#include "Oru/DevireController/Features/KeysFeature.h"

#include "Oru/DevireController/Logger.h"
#include "Oru/DevireController/Features/FeaturesVisitor.h"
#include "Oru/Wy/Core/Exception.h"

#include "support/RecordingLogger.h"
#include "support/RecordingModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Oru::DevireController;
using namespace Oru::DevireController::Features;
using Oru::Testing::RecordingLogger;
using Oru::Testing::RecordingModule;

namespace {

// Reports key states to a KeysFeature and checks what it stores, which signals it raises and what
// it logs. The fixture installs a recording logger as the shared instance and copies each signal
// into events. For each row of the transition table, Fresh makes a new feature, Reach brings one
// key into the stored state and forgets the traces of getting there, and a single report is then
// judged. Further tests follow longer sequences of reports, the state text, a feature without keys
// and the visitor.
constexpr auto U = KeyState::Unknown;
constexpr auto R = KeyState::Released;
constexpr auto P = KeyState::JustPressed;
constexpr auto H = KeyState::Hold;
constexpr auto J = KeyState::JustReleased;
// A value a faulty module may send.
constexpr auto Seven = static_cast<KeyState>(7);

// A signal as its handler saw it, copied out of the arguments so that it can be checked after
// SetState has returned.
struct Event
{
    std::string signal;
    int key;
    KeyState state;
    // The key's stored state when the handler ran.
    KeyState storedDuringSignal;
};

// Holds the logger, the module and the feature under test. Any test may call Fresh again to start
// over with unknown keys.
class KeysFeatureTest : public ::testing::Test
{
protected:
    KeysFeatureTest()
    {
        // The shared instance points at a member of this fixture, so the destructor has to reset
        // it before the logger goes away.
        Logger::SetInstance(&logger);
        Fresh();
    }

    // A new feature of 15 keys whose signals are recorded.
    void Fresh()
    {
        // Replacing the feature destroys the former one together with its connections, so a signal
        // is never recorded twice.
        keys = std::make_unique<KeysFeature>(15);
        // The handler runs inside SetState. Reading the stored state there shows whether the
        // feature stored it before emitting.
        QObject::connect(keys.get(), &KeysFeature::pressed, [this](const KeyEventArgs& args) {
            events.push_back({"pressed", args.key, args.state, keys->GetStates()[args.key]});
        });
        QObject::connect(keys.get(), &KeysFeature::released, [this](const KeyEventArgs& args) {
            events.push_back({"released", args.key, args.state, keys->GetStates()[args.key]});
        });
        events.clear();
    }

    ~KeysFeatureTest() override { Logger::SetInstance(nullptr); }

    // Drives key `key` from Unknown into `state` by reports, then forgets what that raised.
    void Reach(int key, KeyState state)
    {
        // Hold is accepted only after a press. Reported to an unknown key it would be stored as
        // JustPressed, so the press goes first.
        if (state == H)
            keys->SetState(*module, key, P);
        // A new key is Unknown already, so nothing needs reporting for it.
        if (state != U)
            keys->SetState(*module, key, state);
        // A failed ASSERT returns from this helper only, not from the calling test. It also fails
        // when the key did not start as Unknown.
        ASSERT_EQ(state, keys->GetStates()[key]);
        events.clear();
        // Getting to the value 7 logs a line of its own, which must not count against the report
        // under test.
        loggedBefore = logger.Records().size();
    }

    // Returns the messages logged since the last Reach, or all of them if Reach was not called.
    std::vector<std::string> NewLogLines() const
    {
        std::vector<std::string> lines;
        const auto records = logger.Records();
        for (std::size_t i = loggedBefore; i < records.size(); ++i)
            lines.push_back(records[i].message);
        return lines;
    }

    // Members are destroyed in reverse order, so the logger outlives the module and the feature
    // declared below it.
    RecordingLogger logger;
    // Declared ahead of the module because the module's initialiser uses it.
    ButtonsUpdatedCallback onButtonsUpdated = [](const Module&) {};
    // Serves as the module argument of the reports. The number of keys comes from Fresh, not from
    // this module's type.
    std::shared_ptr<RecordingModule> module = RecordingModule::Create(ModuleType::A_10Buttons, onButtonsUpdated);
    std::unique_ptr<KeysFeature> keys;
    std::vector<Event> events;
    std::size_t loggedBefore = 0;
};

// The signal a report must raise. None means that no event at all may be recorded.
enum class Signal
{
    None,
    Pressed,
    Released,
};

// The line a report must log: Correction when Hold is turned into JustPressed, UnknownState when
// the reported value is not a usable state.
enum class Log
{
    None,
    Correction,
    UnknownState,
};

// One row of the table: a key in one state receives one report. Repeating the stored state
// changes, raises and logs nothing, even for the value 7.
struct Transition
{
    // Must be a state that Reach can produce from a new key.
    KeyState stored;
    KeyState reported;
    // Differs from the reported state in two cases. Hold becomes JustPressed unless the key was
    // JustPressed or Hold, and Released becomes JustReleased when the key was JustPressed, Hold or
    // 7, so that the release is not lost.
    KeyState result;
    // Pressed goes with a result of JustPressed and Released with JustReleased, but only where the
    // stored state changes.
    Signal signal;
    // Reporting Unknown logs UnknownState unless the key is Unknown already. An unnamed value is
    // stored all the same, and a different one after it, 9 after 7, is logged again.
    Log log;
};

// The whole table: rows are stored states, columns reported states.
const Transition Transitions[] = {
    {U, U, U, Signal::None, Log::None},
    {U, R, R, Signal::None, Log::None},
    {U, P, P, Signal::Pressed, Log::None},
    {U, H, P, Signal::Pressed, Log::Correction},
    {U, J, J, Signal::Released, Log::None},
    {U, Seven, Seven, Signal::None, Log::UnknownState},

    {R, U, U, Signal::None, Log::UnknownState},
    {R, R, R, Signal::None, Log::None},
    {R, P, P, Signal::Pressed, Log::None},
    {R, H, P, Signal::Pressed, Log::Correction},
    {R, J, J, Signal::Released, Log::None},
    {R, Seven, Seven, Signal::None, Log::UnknownState},

    {P, U, U, Signal::None, Log::UnknownState},
    {P, R, J, Signal::Released, Log::None},
    {P, P, P, Signal::None, Log::None},
    {P, H, H, Signal::None, Log::None},
    {P, J, J, Signal::Released, Log::None},
    {P, Seven, Seven, Signal::None, Log::UnknownState},

    {H, U, U, Signal::None, Log::UnknownState},
    {H, R, J, Signal::Released, Log::None},
    {H, P, P, Signal::Pressed, Log::None},
    {H, H, H, Signal::None, Log::None},
    {H, J, J, Signal::Released, Log::None},
    {H, Seven, Seven, Signal::None, Log::UnknownState},

    {J, U, U, Signal::None, Log::UnknownState},
    {J, R, R, Signal::None, Log::None},
    {J, P, P, Signal::Pressed, Log::None},
    {J, H, P, Signal::Pressed, Log::Correction},
    {J, J, J, Signal::None, Log::None},
    {J, Seven, Seven, Signal::None, Log::UnknownState},

    {Seven, U, U, Signal::None, Log::UnknownState},
    {Seven, R, J, Signal::Released, Log::None},
    {Seven, P, P, Signal::Pressed, Log::None},
    {Seven, H, P, Signal::Pressed, Log::Correction},
    {Seven, J, J, Signal::Released, Log::None},
    {Seven, Seven, Seven, Signal::None, Log::None},
    {Seven, static_cast<KeyState>(9), static_cast<KeyState>(9), Signal::None, Log::UnknownState},
};

// The name the correction line gives the former state. A value past the table appears there as
// Unknown: a Hold after 7 logs "old=Unknown", while GetString(7) would give an empty text.
std::string NameOfStored(KeyState state)
{
    const auto value = static_cast<unsigned int>(state);
    return KeyStateHelper::GetString(value > 4 ? 0 : value);
}

} // namespace

TEST_F(KeysFeatureTest, EveryTransitionOfTheTable)
{
    const int key = 3;
    for (const Transition& t : Transitions) {
        SCOPED_TRACE(testing::Message() << "stored " << int(t.stored) << " reported " << int(t.reported));
        // Reach works only from Unknown, so each row needs a new feature.
        Fresh();
        Reach(key, t.stored);

        keys->SetState(*module, key, t.reported);

        EXPECT_EQ(t.result, keys->GetStates()[key]);
        switch (t.signal) {
        case Signal::None:
            EXPECT_TRUE(events.empty());
            break;
        case Signal::Pressed:
            ASSERT_EQ(1u, events.size());
            EXPECT_EQ("pressed", events[0].signal);
            // The signal carries the corrected state, so a reported Hold arrives here as
            // JustPressed.
            EXPECT_EQ(P, events[0].state);
            break;
        case Signal::Released:
            ASSERT_EQ(1u, events.size());
            EXPECT_EQ("released", events[0].signal);
            EXPECT_EQ(J, events[0].state);
            break;
        }
        // Runs once or not at all, since the switch above has already fixed the number of events.
        for (const Event& event : events) {
            EXPECT_EQ(key, event.key);
            // Handlers must see the new state, not the old one.
            EXPECT_EQ(event.state, event.storedDuringSignal);
        }
        const auto lines = NewLogLines();
        switch (t.log) {
        case Log::None:
            EXPECT_TRUE(lines.empty());
            break;
        case Log::Correction:
            EXPECT_EQ(std::vector<std::string>{"Correcting Hold into JustPressed state since old=" +
                                               NameOfStored(t.stored)},
                      lines);
            break;
        case Log::UnknownState:
            EXPECT_EQ(std::vector<std::string>{"Unknown state received: " +
                                               std::to_string(static_cast<unsigned int>(t.reported))},
                      lines);
            break;
        }
        // Other keys are untouched.
        EXPECT_EQ(U, keys->GetStates()[2]);
    }
}

TEST_F(KeysFeatureTest, LogLinesAreErrorsWithTheirSourceFile)
{
    // The two reports take the two logging paths in turn, an unnamed value and then a corrected
    // Hold, so the order of the records is known.
    keys->SetState(*module, 0, Seven);
    keys->SetState(*module, 1, H);
    const auto records = logger.Records();
    ASSERT_EQ(2u, records.size());
    for (const auto& record : records) {
        EXPECT_EQ(RecordingLogger::Level::Error, record.level);
        // Searches for the name, as the recorded file may carry a path in front.
        EXPECT_NE(std::string::npos, record.file.find("KeysFeature.cpp")) << record.file;
        EXPECT_GT(record.line, 0u);
    }
    EXPECT_EQ("Unknown state received: 7", records[0].message);
    EXPECT_EQ("Correcting Hold into JustPressed state since old=Unknown", records[1].message);
}

// A logger that admits only Fatal, or no logger at all, must get no line and break nothing.
TEST_F(KeysFeatureTest, NoLogAboveErrorOrWithoutLogger)
{
    // Both lines are logged as errors, and Fatal lies above that, so the first report must be
    // dropped by level.
    logger.SetLevel(RecordingLogger::Level::Fatal);
    keys->SetState(*module, 0, Seven);
    // The second report would log a correction, but now there is no logger to take it.
    Logger::SetInstance(nullptr);
    keys->SetState(*module, 1, H);
    EXPECT_TRUE(logger.Records().empty());
    // Storing and correcting do not depend on logging: 7 is kept and Hold still becomes
    // JustPressed.
    EXPECT_EQ(Seven, keys->GetStates()[0]);
    EXPECT_EQ(P, keys->GetStates()[1]);
}

TEST_F(KeysFeatureTest, FreshKeysAreUnknownAndTheFirstReleaseIsSilent)
{
    EXPECT_EQ(std::string(15, '?'), keys->GetStatesAsString());
    EXPECT_EQ(15, keys->GetCount());
    keys->SetState(*module, 0, R);
    // Released is shown as a space, so the first key's letter turns from '?' to ' '.
    EXPECT_EQ(" " + std::string(14, '?'), keys->GetStatesAsString());
    EXPECT_TRUE(events.empty());
}

TEST_F(KeysFeatureTest, PressHoldReleaseGivesOnePressedAndOneReleased)
{
    // Only P and J raise a signal here: Hold follows a press, and Released follows a release that
    // was already signalled.
    for (const KeyState state : {P, H, H, J, R})
        keys->SetState(*module, 4, state);
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ("pressed", events[0].signal);
    EXPECT_EQ("released", events[1].signal);
    EXPECT_EQ(R, keys->GetStates()[4]);
    EXPECT_TRUE(logger.Records().empty());
}

// A Hold whose press was lost: one pressed, the correction stores JustPressed, the next Hold is silent.
TEST_F(KeysFeatureTest, HoldAfterReleasedIsCorrectedIntoAPress)
{
    // Makes the key known and released without a signal, so the single event below must come from
    // the Hold.
    keys->SetState(*module, 2, R);
    keys->SetState(*module, 2, H);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(P, events[0].state);
    EXPECT_EQ(std::vector<std::string>{"Correcting Hold into JustPressed state since old=Released"},
              logger.Messages());
    EXPECT_EQ(P, keys->GetStates()[2]);

    // The key is now stored as JustPressed, which makes this Hold an ordinary one: no signal and
    // no second log line.
    keys->SetState(*module, 2, H);
    EXPECT_EQ(H, keys->GetStates()[2]);
    EXPECT_EQ(1u, events.size());
    EXPECT_EQ(1u, logger.Records().size());
}

TEST_F(KeysFeatureTest, ReleasedAfterJustPressedPassesThroughJustReleased)
{
    keys->SetState(*module, 1, P);
    events.clear();
    // The report skipped JustReleased. The feature stores that state in place of Released, so
    // handlers still learn of the release.
    keys->SetState(*module, 1, R);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(J, events[0].state);
    EXPECT_EQ(J, keys->GetStates()[1]);
    // Only a second Released report brings the key to Released, and it is silent because the
    // release was signalled before.
    keys->SetState(*module, 1, R);
    EXPECT_EQ(R, keys->GetStates()[1]);
    EXPECT_EQ(1u, events.size());
}

TEST_F(KeysFeatureTest, UnknownValueIsStoredLoggedAndShownAsTilde)
{
    // SetValue takes the raw number and ends in the same handling as SetState, log line included.
    keys->SetValue(*module, 0, 7);
    EXPECT_EQ(Seven, keys->GetStates()[0]);
    EXPECT_EQ(std::vector<std::string>{"Unknown state received: 7"}, logger.Messages());
    EXPECT_EQ('~', keys->GetStatesAsString()[0]);
    EXPECT_TRUE(events.empty());
}

TEST_F(KeysFeatureTest, LettersFollowTheStatesInKeyOrder)
{
    keys->SetValue(*module, 0, 1);
    keys->SetValue(*module, 1, 2);
    // Key 2 is pressed before it is held. A 3 on its own would be corrected and shown as 'P'.
    keys->SetValue(*module, 2, 2);
    keys->SetValue(*module, 2, 3);
    keys->SetValue(*module, 3, 4);
    // Values 1 to 4 appear as space, P, H and R, and the eleven untouched keys keep their '?'.
    EXPECT_EQ(" PHR" + std::string(11, '?'), keys->GetStatesAsString());
}

TEST(KeysFeatureCountTest, AJogModuleHasNoKeys)
{
    // A count of 0 is valid and gives empty results, whereas a negative one breaks the
    // constructor's precondition.
    KeysFeature keys(0);
    EXPECT_EQ("", keys.GetStatesAsString());
    EXPECT_TRUE(keys.GetStates().empty());
    EXPECT_THROW(KeysFeature(-1), Oru::Wy::Core::Exception::PreCondition);
}

namespace {
// Counts visits to a KeysFeature, separately for the const and the mutable overload. A visit as
// another kind of feature leaves both counts at 0.
class CountingVisitor : public FeaturesVisitor
{
public:
    void Visit(const ButtonsFeature&) const override {}
    void Visit(const IconButtonsFeature&) const override {}
    void Visit(const ILedsFeature&) const override {}
    void Visit(const OledFeature&) const override {}
    void Visit(const KeysFeature&) const override { ++constKeys; }
    void Visit(const DialFeature&) const override {}
    void Visit(const LeverFeature&) const override {}
    void Visit(const HysteresisFeature&) const override {}
    void Visit(const Flash&) const override {}
    void Visit(ButtonsFeature&) override {}
    void Visit(IconButtonsFeature&) override {}
    void Visit(ILedsFeature&) override {}
    void Visit(OledFeature&) override {}
    void Visit(KeysFeature&) override { ++keys; }
    void Visit(DialFeature&) override {}
    void Visit(LeverFeature&) override {}
    void Visit(HysteresisFeature&) override {}
    void Visit(Flash&) override {}

    int keys = 0;
    // Mutable because the overload that raises it is itself a const method.
    mutable int constKeys = 0;
};
} // namespace

TEST(KeysFeatureVisitTest, VisitsAsKeysFeatureAndAsksFor50Milliseconds)
{
    KeysFeature keys(5);
    CountingVisitor visitor;
    keys.Accept(visitor);
    // Both casts are needed to reach the const Accept: one makes the feature const, the other
    // presents the visitor as a ConstFeaturesVisitor.
    static_cast<const KeysFeature&>(keys).Accept(static_cast<const ConstFeaturesVisitor&>(visitor));
    // Exactly one visit on each side shows that neither Accept also calls the other overload.
    EXPECT_EQ(1, visitor.keys);
    EXPECT_EQ(1, visitor.constKeys);
    EXPECT_EQ(50, keys.GetNotificationPeriod());
}
