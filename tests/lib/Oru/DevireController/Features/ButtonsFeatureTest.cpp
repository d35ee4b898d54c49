// The button features: re-emitted key signals, LEDs lit by key events and icon operations passed to the OLED.
#include "Oru/DevireController/Features/AutoLedButtonsFeature.h"
#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Features/FeaturesVisitor.h"
#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LedsFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/Wy/Core/Exception.h"

#include "support/EventLoop.h"
#include "support/RecordingModule.h"
#include "support/RecordingProtocol.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Oru::DevireController;
using namespace Oru::DevireController::Features;
using Oru::Testing::RecordingModule;

namespace {

// Runs the button features on top of one KeysFeature and one LedsFeature that each test gets
// fresh. Key states set on the keys object travel as signals through the button feature to the
// test's lambdas, and in the auto-LED variant also change the LEDs. The icon variant adds an OLED
// feature and translates button numbers into its slots. The last test records which visitor
// overloads a feature calls, and in which order. The LED change mark outlasts single steps, so
// tests that look at it clear it first.
class ButtonsFeatureTest : public ::testing::Test
{
protected:
    const SystemPalette& palette = SystemPalette::GetInstance();
    // Declared before module, whose initialiser uses it; members are initialised in the order of
    // declaration.
    ButtonsUpdatedCallback onButtonsUpdated = [](const Module&) {};
    std::shared_ptr<RecordingModule> module = RecordingModule::Create(ModuleType::A_10Buttons, onButtonsUpdated);
    std::shared_ptr<KeysFeature> keys = std::make_shared<KeysFeature>(15);
    std::shared_ptr<LedsFeature> leds = std::make_shared<LedsFeature>(palette, 15, 15);
};

// Waits for the plain LED feature's write, which clears its mark.
void ClearMark(LedsFeature& leds)
{
    Oru::Testing::RecordingProtocol protocol;
    std::vector<std::future<void>> futures;
    leds.WriteModified(protocol, futures);
    // get() waits for the write and rethrows its exception, so a failed write fails the test
    // instead of passing unnoticed.
    for (auto& future : futures)
        future.get();
}

} // namespace

TEST_F(ButtonsFeatureTest, ReEmitsEveryKeyEventWithItsArguments)
{
    ButtonsFeature buttons(keys, leds);
    EXPECT_EQ(keys, buttons.GetKeys());
    EXPECT_EQ(leds, buttons.GetLeds());
    std::vector<std::string> seen;
    // Without a receiver object the lambda runs directly in the emitting thread, so the entries
    // are there as soon as SetState returns.
    QObject::connect(&buttons, &ButtonsFeature::pressed, [&](const KeyEventArgs& args) {
        seen.push_back("pressed " + std::to_string(args.key) + " " + std::to_string(int(args.state)));
    });
    QObject::connect(&buttons, &ButtonsFeature::released, [&](const KeyEventArgs& args) {
        seen.push_back("released " + std::to_string(args.key) + " " + std::to_string(int(args.state)));
    });

    keys->SetState(*module, 7, KeyState::JustPressed);
    // Holding emits neither signal: three state changes give two entries in the list.
    keys->SetState(*module, 7, KeyState::Hold);
    keys->SetState(*module, 7, KeyState::Released);
    EXPECT_EQ((std::vector<std::string>{"pressed 7 2", "released 7 4"}), seen);
}

TEST_F(ButtonsFeatureTest, WithoutKeysFeatureThrows)
{
    EXPECT_THROW(ButtonsFeature(nullptr, leds), Oru::Wy::Core::Exception::PreCondition);
}

// The test driver emits on its own thread: the re-emission must reach a receiver of this thread, queued.
TEST_F(ButtonsFeatureTest, KeyEventsFromAnotherThreadArriveQueued)
{
    ButtonsFeature buttons(keys, leds);
    // As the context object of the connection, it ties delivery to the thread it lives in, which
    // is the test's thread.
    QObject receiver;
    std::vector<KeyEventArgs> received;
    std::thread::id deliveredOn;
    QObject::connect(&buttons, &ButtonsFeature::released, &receiver, [&](const KeyEventArgs& args) {
        received.push_back(args);
        deliveredOn = std::this_thread::get_id();
    });
    // Emits the signal directly instead of going through SetState, so only the forwarding between
    // threads is tested.
    std::thread driver([&] { emit keys->released(KeyEventArgs{9, KeyState::JustReleased}); });
    // Joining first means the driver is finished before the event loop runs; a queued event waits
    // for the loop and is not lost.
    driver.join();
    // The assertion also protects the access to received[0] below, which needs at least one
    // element.
    ASSERT_TRUE(Oru::Testing::RunEventLoopUntil([&] { return !received.empty(); }));
    EXPECT_EQ(9, received[0].key);
    EXPECT_EQ(KeyState::JustReleased, received[0].state);
    EXPECT_EQ(std::this_thread::get_id(), deliveredOn);
}

// A release must leave the LED white, not off, and the same colour again must not mark a change.
TEST_F(ButtonsFeatureTest, AutoLedButtonsLightTheKeyWhiteOnPressAndRelease)
{
    AutoLedButtonsFeature buttons(keys, leds);
    int pressedSignals = 0;
    QObject::connect(&buttons, &ButtonsFeature::pressed, [&](const KeyEventArgs&) { ++pressedSignals; });
    // Clears any earlier mark, so that IsDirty below can only come from the key press.
    ClearMark(*leds);
    const ColorRgb white = palette[SystemColor::White];

    keys->SetState(*module, 3, KeyState::JustPressed);
    EXPECT_EQ(1, pressedSignals);
    EXPECT_EQ(white, leds->GetColor(3));
    // Both phases get the same colour, so the lit key is steady and does not blink.
    EXPECT_EQ(white, leds->GetAlternateColor(3));
    EXPECT_TRUE(leds->IsDirty());
    // Cleared again; otherwise the mark left by the press would hide whether the release sets one.
    ClearMark(*leds);

    keys->SetState(*module, 3, KeyState::JustReleased);
    EXPECT_EQ(white, leds->GetColor(3));
    EXPECT_EQ(white, leds->GetAlternateColor(3));
    EXPECT_FALSE(leds->IsDirty());
    // The neighbours on both sides stay dark, which would expose an index that is off by one.
    for (const int other : {2, 4})
        EXPECT_TRUE(leds->IsOff(other)) << other;
}

TEST_F(ButtonsFeatureTest, IconButtonsOfFifteenKeysAndTwentySlots)
{
    // Each icon button takes two slots, so 20 slots make 10 icon buttons. They are the last of the
    // 15 keys, and the first one is 15 - 10 = 5.
    auto oled = std::make_shared<OledFeature>(20, 0);
    IconButtonsFeature buttons(keys, leds, oled);
    EXPECT_EQ(oled, buttons.GetOled());
    EXPECT_EQ(10, buttons.GetIconButtonCount());
    EXPECT_EQ(5, buttons.GetFirstIconButton());

    // Here 14 slots make 7 buttons, and 12 - 7 gives 5 again.
    auto seven = std::make_shared<OledFeature>(14, 0);
    IconButtonsFeature smaller(std::make_shared<KeysFeature>(12), std::make_shared<LedsFeature>(palette, 12, 12),
                               seven);
    EXPECT_EQ(7, smaller.GetIconButtonCount());
    EXPECT_EQ(5, smaller.GetFirstIconButton());
}

TEST_F(ButtonsFeatureTest, IconOperationsReachTheOledUnchanged)
{
    auto oled = std::make_shared<OledFeature>(20, 0);
    IconButtonsFeature buttons(keys, leds, oled);

    // Top and bottom calls take a button number: button 3 uses slots 2 * 3 = 6 and 7. SetIcon
    // takes the slot itself. The second icon is the alternate one.
    buttons.SetTopIcon(3, 48, 49);
    buttons.SetBottomIcon(3, 88, 89);
    buttons.SetIcon(0, 156, 157);
    EXPECT_EQ(48, oled->GetIcon(6));
    EXPECT_EQ(49, oled->GetAlternateIcon(6));
    EXPECT_EQ(88, oled->GetIcon(7));
    EXPECT_EQ(156, buttons.GetIcon(0));
    EXPECT_EQ(48, buttons.GetTopIcon(3));
    EXPECT_EQ(88, buttons.GetBottomIcon(3));

    // Toggling swaps the two icons of a slot: slot 6 goes from 48 with alternate 49 to 49 with
    // alternate 48.
    buttons.ToggleTopIcon(3);
    buttons.ToggleBottomIcon(3);
    buttons.ToggleIcon(0);
    EXPECT_EQ(49, oled->GetIcon(6));
    EXPECT_EQ(48, oled->GetAlternateIcon(6));
    EXPECT_EQ(89, oled->GetIcon(7));
    EXPECT_EQ(157, oled->GetIcon(0));

    // The limits differ by call: button numbers end at 9, slot numbers at 19.
    EXPECT_THROW(buttons.GetTopIcon(10), std::out_of_range);
    EXPECT_THROW(buttons.ToggleIcon(20), std::out_of_range);
}

namespace {
// Notes the button overloads in call order and ignores the other features. The overloads for const
// features are const themselves, because they are called through a const visitor. The list is held
// by reference and must outlive the visitor.
class OrderVisitor : public FeaturesVisitor
{
public:
    explicit OrderVisitor(std::vector<std::string>& order) : _order(order) {}

    void Visit(const ButtonsFeature&) const override { _order.push_back("const buttons"); }
    void Visit(const IconButtonsFeature&) const override { _order.push_back("const icon buttons"); }
    void Visit(const ILedsFeature&) const override {}
    void Visit(const OledFeature&) const override {}
    void Visit(const KeysFeature&) const override {}
    void Visit(const DialFeature&) const override {}
    void Visit(const LeverFeature&) const override {}
    void Visit(const HysteresisFeature&) const override {}
    void Visit(const Flash&) const override {}
    void Visit(ButtonsFeature&) override { _order.push_back("buttons"); }
    void Visit(IconButtonsFeature&) override { _order.push_back("icon buttons"); }
    void Visit(ILedsFeature&) override {}
    void Visit(OledFeature&) override {}
    void Visit(KeysFeature&) override {}
    void Visit(DialFeature&) override {}
    void Visit(LeverFeature&) override {}
    void Visit(HysteresisFeature&) override {}
    void Visit(Flash&) override {}

private:
    std::vector<std::string>& _order;
};
} // namespace

TEST_F(ButtonsFeatureTest, IconButtonsAreVisitedAsIconButtonsThenAsButtons)
{
    IconButtonsFeature icons(keys, leds, std::make_shared<OledFeature>(20, 0));
    AutoLedButtonsFeature autoLed(keys, leds);
    std::vector<std::string> order;
    OrderVisitor visitor(order);
    icons.Accept(visitor);
    // The casts select the Accept overload for const features; without them the call would repeat
    // the one above.
    static_cast<const IconButtonsFeature&>(icons).Accept(static_cast<const ConstFeaturesVisitor&>(visitor));
    // The visitor has no overload for the auto-LED variant, so it arrives as plain buttons, the
    // fifth entry.
    autoLed.Accept(visitor);
    EXPECT_EQ((std::vector<std::string>{"icon buttons", "buttons", "const icon buttons", "const buttons", "buttons"}),
              order);
}
