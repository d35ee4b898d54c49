// The simulated input on modules of the fake bus: key presses, the lever ramp's fixed-point steps and the jog ticks.
#include "Oru/DevireController/TestDriver/tools/CommandManager/StateManager.h"

#include "support/ExceptionText.h"
#include "support/FakePanel.h"
#include "support/RecordingLogger.h"

#include "Oru/DevireController/Features/KeyEventArgs.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/Tessolan/Features/Dial.h"
#include "Oru/DevireController/Tessolan/Features/Lever.h"
#include "Oru/DevireController/TestDriver/Operations/Modules.h"
#include "Oru/DevireController/TestDriver/TestDriverException.h"
#include "Oru/DevireController/TestDriver/tools/CommandManager/CommandPause.h"
#include "Oru/Wy/Core/Exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QObject>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Oru::DevireController;
using namespace std::chrono_literals;
using Features::DialEventArgs;
using Features::KeyEventArgs;
using Features::KeysFeature;
using Features::KeyState;
using Features::LeverEventArgs;
using Oru::Testing::WhatOf;
using Tessolan::Features::Dial;
using Tessolan::Features::Lever;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using PreCondition = Oru::Wy::Core::Exception::PreCondition;
using Level = Oru::Testing::RecordingLogger::Level;

// Everything runs on the test's thread here: the signals are emitted where
// the state manager is called.
class StateManagerTest : public ::testing::Test
{
protected:
    // The lever with a period of `period` ms, its changed positions recorded.
    Lever& AddLever(int period = 1)
    {
        leverModule = panel.Add(ModuleType::C_TBar);
        Lever& lever = leverModule->Get<Lever>();
        // The period sets the number of ramp steps: 10 ms with a period of 1 ms give 10
        // iterations.
        lever.SetNotificationPeriod(static_cast<uint16_t>(period));
        // Raw positions: the controller's default filter would map them.
        lever.SetFilter(nullptr);
        // Only changed positions arrive here, so ramp steps that stay on the same integer leave no
        // entry.
        QObject::connect(&lever, &Lever::changed, [this](const LeverEventArgs& args) { positions.push_back(args.position); });
        return lever;
    }

    Dial& AddDial(int period = 1)
    {
        dialModule = panel.Add(ModuleType::D_Jog);
        Dial& dial = dialModule->Get<Dial>();
        dial.SetNotificationPeriod(static_cast<uint16_t>(period));
        dial.SetFilter(nullptr);
        QObject::connect(&dial, &Dial::changed, [this](const DialEventArgs& args) { dials.push_back(args); });
        return dial;
    }

    // AddLever() has to run first, since it sets leverModule. The move raises changed like a ramp
    // step does, so tests clear positions after it.
    void Move(Lever& lever, int position) { lever.SetValue(*leverModule, 0, position); }

    std::string Traced(const std::string& prefix) const
    {
        // rfind with position 0 tests the start of the message only. The first match is returned,
        // and an empty string means that no such message was logged.
        for (const auto& message : logger.MessagesAt(Level::Trace))
            if (message.rfind(prefix, 0) == 0)
                return message;
        return {};
    }

    // The members are built in this order: state takes executing, modules and pause, and modules
    // takes the panel's controller, so each must be declared before its user.
    Oru::Testing::FakePanel panel;
    Modules modules{panel.controller};
    Oru::Testing::RecordingLogger logger;
    std::atomic<bool> executing{true};
    CommandPause pause;
    StateManager state{executing, modules, &logger, pause};
    std::shared_ptr<Module> leverModule;
    std::shared_ptr<Module> dialModule;
    std::vector<int> positions;
    std::vector<DialEventArgs> dials;
};

} // namespace

// The ticks per step follow the speed modulo 360, with its sign, truncated.
TEST(StateManagerJogTicksTest, TicksPerSpeed)
{
    // A tick is 5 degrees, so 355 gives 355 / 5 = 71 and 4 gives 0. 725 leaves 5 after two full
    // turns and so gives 1, and negative speeds round towards zero: -7 gives -1.
    const struct
    {
        int speed;
        int ticks;
    } cases[] = {{10, 2}, {7, 1}, {-10, -2}, {370, 2}, {360, 0}, {355, 71}, {-355, -71}, {-7, -1}, {5, 1}, {4, 0},
                 {0, 0}, {725, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.ticks, StateManager::JogTicks(c.speed)) << c.speed;
}

TEST_F(StateManagerTest, LeverRampPositions)
{
    // Positions are counted in 64ths. The small move wants 3 / 10 * 64 = 19.2 per step, cut to 19,
    // which is 19 / 64 = 0.296875. Ten such steps reach only 102.97, so the last one has to land
    // on the target itself. One position over 100 steps would be cut to 0, and a whole position is
    // used instead. Downwards, 255 - 63.75 = 191.25 is reported as 191. Targets are limited to
    // 0..255 before the increment is computed: 300 becomes 255, and 255 / 2 = 127.5.
    const struct
    {
        const char* name;
        int from;
        int target;
        int durationMs;
        std::vector<int> positions;
        const char* increment;
    } cases[] = {
        {"full sweep", 0, 255, 10, {25, 51, 76, 102, 127, 153, 178, 204, 229, 255}, "10 iterations, increment = 25.5"},
        {"small move", 100, 103, 10, {101, 102, 103}, "10 iterations, increment = 0.296875"},
        {"one step over a long time", 100, 101, 100, {101}, "100 iterations, increment = 1"},
        // The shift by six floors a position between two integers.
        {"downwards", 255, 0, 4, {191, 127, 63, 0}, "4 iterations, increment = -63.75"},
        {"target above the range", 0, 300, 2, {127, 255}, "2 iterations, increment = 127.5"},
        {"target below the range", 10, -5, 2, {5, 0}, "2 iterations, increment = -5"},
    };
    Lever& lever = AddLever();
    for (const auto& c : cases) {
        // The lever and the logger are shared by all cases. The move to the start is itself
        // recorded, so both records are cleared after it and before the ramp.
        Move(lever, c.from);
        positions.clear();
        logger.Clear();
        EXPECT_EQ(c.positions.back(), state.Lever(c.target, std::chrono::milliseconds(c.durationMs))) << c.name;
        EXPECT_EQ(c.positions, positions) << c.name;
        EXPECT_THAT(Traced("Lever "), HasSubstr(c.increment)) << c.name;
    }
}

TEST_F(StateManagerTest, LeverShortRampJumpsWithoutLog)
{
    // A period of 100 ms does not fit once into 50 ms, so there is no step to divide the way into.
    // The lever goes to 200 in one change and the ramp's trace message is left out.
    Lever& lever = AddLever(100);
    EXPECT_EQ(200, state.Lever(200, 50ms));
    EXPECT_THAT(positions, ElementsAre(200));
    EXPECT_EQ("", Traced("Lever "));
    EXPECT_EQ(200, lever.GetValue());
}

// A stopped command jumps to the target at its next step.
TEST_F(StateManagerTest, LeverWithoutExecutingJumpsToTheTarget)
{
    AddLever();
    // With a period of 1 ms this would be a ramp of 100 steps. The flag is looked at while
    // stepping, after the ramp was logged, so the trace is there although only one position is
    // reported.
    executing.store(false);
    EXPECT_EQ(255, state.Lever(255, 100ms));
    EXPECT_THAT(positions, ElementsAre(255));
    EXPECT_NE("", Traced("Lever "));
}

// Before the ramp the dial is handed a still step with the brake last requested.
TEST_F(StateManagerTest, LeverReportsTheRequestedBrakeOfTheDial)
{
    Lever& lever = AddLever();
    Dial& dial = AddDial();
    // Setting the brake must not raise changed by itself, or dials would not be empty below.
    dial.SetBrake(true);
    Move(lever, 40);
    positions.clear();
    EXPECT_EQ(40, state.Lever(40, 10ms));
    EXPECT_TRUE(positions.empty()) << "a lever already on its target moved";
    EXPECT_TRUE(dials.empty()) << "a lever already on its target reported the brake";

    // One step of 1 ms leads from 40 to 50. The single dial event carries no ticks, only the
    // brake, and belongs to the ramp's start.
    EXPECT_EQ(50, state.Lever(50, 1ms));
    ASSERT_EQ(1u, dials.size());
    EXPECT_EQ(0, dials[0].value);
    EXPECT_TRUE(dials[0].brake);
    EXPECT_TRUE(dial.GetBrake());
}

TEST_F(StateManagerTest, LeverWithoutTBarDoesNothing)
{
    AddDial();
    // Without a lever module the call returns 0 before it gets to the dial, so no brake is
    // reported either.
    EXPECT_EQ(0, state.Lever(100, 10ms));
    EXPECT_TRUE(dials.empty());
}

TEST_F(StateManagerTest, JogTurnsAtLeastOnceAndSumsTheTicks)
{
    Dial& dial = AddDial();
    // Even with no time to run, one turn is made: speed 10 gives 10 / 5 = 2 ticks.
    EXPECT_EQ(2, state.Jog(0ms, 10));
    ASSERT_EQ(1u, dials.size());
    EXPECT_EQ(2, dials[0].value);
    EXPECT_EQ(2, dial.GetValue());

    dials.clear();
    // How many turns fit into 5 ms depends on the machine, so the total is compared with the
    // events seen: n events of -1 add up to -n.
    const int total = state.Jog(5ms, -7);
    ASSERT_GE(dials.size(), 1u);
    EXPECT_EQ(-static_cast<int>(dials.size()), total);
    for (const auto& args : dials)
        EXPECT_EQ(-1, args.value);
    // The trace shows the speed in degrees and the ticks as a part of the 72 that make a full
    // turn, 360 / 5.
    EXPECT_THAT(logger.MessagesAt(Level::Trace), ::testing::Contains(HasSubstr(" -7\u00b0 = -1/72 during 5ms, every 1")));
}

TEST_F(StateManagerTest, JogWithoutMovement)
{
    AddDial();
    EXPECT_EQ(0, state.Jog(3ms, 360)) << "a full turn per step moves nothing";
    EXPECT_TRUE(dials.empty());
    EXPECT_EQ(0, state.Jog(3ms, 0));
}

TEST_F(StateManagerTest, JogWithoutJogModule)
{
    AddLever();
    EXPECT_EQ(0, state.Jog(1ms, 10));
}

// With two modules of one type the first one is pressed; the stored states stay.
TEST_F(StateManagerTest, KeyPressGoesToTheFirstModuleOfTheType)
{
    const auto first = panel.Add(ModuleType::A_10Buttons);
    const auto second = panel.Add(ModuleType::A_10Buttons);
    std::vector<std::string> events;
    // The returned slot is used after record has returned, so it copies the two pointers. Only
    // events, which lives as long as the test, is held by reference.
    const auto record = [&](const char* module, const char* kind) {
        return [&events, module, kind](const KeyEventArgs& args) {
            events.push_back(std::string(module) + ' ' + kind + ' ' + std::to_string(args.key) + ' ' +
                             std::to_string(static_cast<int>(args.state)));
        };
    };
    auto& firstKeys = first->Get<KeysFeature>();
    auto& secondKeys = second->Get<KeysFeature>();
    QObject::connect(&firstKeys, &KeysFeature::pressed, record("first", "pressed"));
    QObject::connect(&firstKeys, &KeysFeature::released, record("first", "released"));
    QObject::connect(&secondKeys, &KeysFeature::pressed, record("second", "pressed"));
    QObject::connect(&secondKeys, &KeysFeature::released, record("second", "released"));
    // The press only raises the events, so the snapshot must still match after the release.
    const auto before = firstKeys.GetStates();

    state.OnJustPressed("F3", 3, 1ms, ModuleType::A_10Buttons);
    EXPECT_THAT(events, ElementsAre("first pressed 3 2", "first released 3 4"));
    EXPECT_EQ(before, firstKeys.GetStates());
    EXPECT_THAT(logger.MessagesAt(Level::Trace),
                ElementsAre("TestDriver: PressKey: F3 index: 3", "TestDriver: ReleaseKey: F3"));
}

TEST_F(StateManagerTest, KeyPressRefusals)
{
    panel.Add(ModuleType::D_Jog);
    // There are three separate refusals: no module type at all, a connected module without keys,
    // and a type with keys of which no module is connected.
    EXPECT_EQ("TestDriver: unknown module type detected!",
              WhatOf<TestDriverException>([&] { state.OnJustPressed("x", 0, 1ms, ModuleType::None); }, "none"));
    EXPECT_EQ("PreCondition module->Has<KeysFeature>()",
              WhatOf<PreCondition>([&] { state.OnJustPressed("Jog", 0, 1ms, ModuleType::D_Jog); }, "none"));
    EXPECT_THAT(WhatOf<PreCondition>([&] { state.OnJustPressed("F1", 0, 1ms, ModuleType::B_7Buttons); }, "none"),
                HasSubstr("no connected module of type"));
}

// Only a stop of the command manager cuts a hold short; the key is still released.
TEST_F(StateManagerTest, StoppedPauseEndsTheHold)
{
    const auto module = panel.Add(ModuleType::E_10Buttons);
    int released = 0;
    QObject::connect(&module->Get<KeysFeature>(), &KeysFeature::released, [&](const KeyEventArgs&) { ++released; });
    // The stop comes before the press, so the pause has to remember it rather than only wake a
    // wait already running. The limit of 30 s leaves a slow machine much room and is still half
    // the hold.
    pause.Stop();
    const auto start = std::chrono::steady_clock::now();
    state.OnJustPressed("Menu", 0, 60s, ModuleType::E_10Buttons);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_EQ(1, released);
}
