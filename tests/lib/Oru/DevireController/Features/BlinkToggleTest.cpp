// The blink updater over the controller's module list: the shared phase, the writes it starts and waits for, and list changes meanwhile.
#include "Oru/DevireController/Features/BlinkUpdaterFeature.h"

#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/DevireController/ModuleList.h"
#include "Oru/DevireController/Tessolan/Features/Leds.h"
#include "Oru/DevireController/Tessolan/Features/Oled.h"

#include "support/FakeController.h"
#include "support/HexBytes.h"
#include "support/RecordingModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Oru::DevireController;
using Oru::DevireController::Features::ColorRgb;
using Oru::DevireController::Features::SystemPalette;
using Oru::Testing::FakeController;
using Oru::Testing::RecordingModule;
using Oru::Testing::RecordingProtocol;
using Oru::Testing::RepeatPair;
using Oru::Testing::ToHex;
using Sent = std::vector<std::string>;

namespace {

constexpr ColorRgb Red{0xD2, 0x00, 0x00};
constexpr ColorRgb Blue{0x00, 0x00, 0xC8};

// Adds the module protocol's LED and OLED features, as the protocol module does for its type.
RecordingModule::Configure ProtocolOutputs(bool withOled)
{
    return [withOled](RecordingModule& module) {
        module.AddFeature(std::make_shared<Tessolan::Features::Leds>(SystemPalette::GetInstance(), module.GetType()));
        if (withOled)
            module.AddFeature(std::make_shared<Tessolan::Features::Oled>(20, 0));
    };
}

Sent TakeSent(RecordingModule& module)
{
    Sent sent;
    for (const auto& report : module.GetProtocol().Sent())
        sent.push_back(ToHex(report));
    module.GetProtocol().ClearSent();
    return sent;
}

class BlinkToggleTest : public ::testing::Test
{
protected:
    BlinkToggleTest()
    {
        controller.Connect(buttons);
        controller.Connect(jog);
        controller.Connect(keysOnly);
        buttons->Get<Features::ILedsFeature>().Set(2, Red, Blue);
        buttons->Get<Features::OledFeature>().SetIcon(1, 48, 88);
        jog->Get<Features::ILedsFeature>().Set(0, Red, Red);
        controller.WriteModified();
        TakeSent(*buttons);
        TakeSent(*jog);
    }

    Features::BlinkUpdaterFeature& Updater() { return *controller.GetBlinkUpdater(); }

    ButtonsUpdatedCallback onButtonsUpdated = [](const Module&) {};
    FakeController controller;
    std::shared_ptr<RecordingModule> buttons =
        RecordingModule::Create(ModuleType::A_10Buttons, onButtonsUpdated, ProtocolOutputs(true));
    std::shared_ptr<RecordingModule> jog =
        RecordingModule::Create(ModuleType::D_Jog, onButtonsUpdated, ProtocolOutputs(false));
    // Neither LEDs nor OLED: the blink updater must leave it alone.
    std::shared_ptr<RecordingModule> keysOnly =
        RecordingModule::Create(ModuleType::E_10Buttons, onButtonsUpdated, [](RecordingModule& module) {
            module.AddFeature(std::make_shared<Features::KeysFeature>(10));
        });
};

const std::string MasterAlternate = "00 00 0F" + RepeatPair("00", 6) + " 00 00 C8" + RepeatPair("00", 6);
const std::string MasterNormal = "00 00 0F" + RepeatPair("00", 6) + " D2 00 00" + RepeatPair("00", 6);
const std::string IconsAlternate = "01 05 28 00 00 58 00" + RepeatPair("00", 36);
const std::string IconsNormal = "01 05 28 00 00 30 00" + RepeatPair("00", 36);

} // namespace

TEST_F(BlinkToggleTest, TheFirstModuleHoldsTheUpdater)
{
    ASSERT_TRUE(controller.GetBlinkUpdater());
    EXPECT_TRUE(buttons->Has<Features::BlinkUpdaterFeature>());
    EXPECT_FALSE(jog->Has<Features::BlinkUpdaterFeature>());
    EXPECT_FALSE(keysOnly->Has<Features::BlinkUpdaterFeature>());
    EXPECT_FALSE(Updater().IsAlternatePhase());
}

// Every module shows the alternate look in the same half-period, and a second toggle brings all back.
TEST_F(BlinkToggleTest, TogglingSwitchesEveryModuleAndWritesOnlyWhatBlinks)
{
    const int buttonsPasses = buttons->WritePasses();
    const int jogPasses = jog->WritePasses();
    const int keysPasses = keysOnly->WritePasses();
    const int buttonChanges = buttons->GetProtocol().ButtonChanges();

    Updater().ToggleBlink();
    EXPECT_TRUE(Updater().IsAlternatePhase());
    // LEDs and OLED: one write pass after each switch.
    EXPECT_EQ(buttonsPasses + 2, buttons->WritePasses());
    EXPECT_EQ(jogPasses + 1, jog->WritePasses());
    EXPECT_EQ(keysPasses, keysOnly->WritePasses());
    EXPECT_EQ((Sent{MasterAlternate, IconsAlternate}), TakeSent(*buttons));
    // The jog LED is steady: nothing to send.
    EXPECT_TRUE(TakeSent(*jog).empty());

    Updater().ToggleBlink();
    EXPECT_FALSE(Updater().IsAlternatePhase());
    EXPECT_EQ((Sent{MasterNormal, IconsNormal}), TakeSent(*buttons));
    // Blink-only writes report no changed button.
    EXPECT_EQ(buttonChanges, buttons->GetProtocol().ButtonChanges());
}

TEST(BlinkToggleEmptyTest, WithoutModulesOnlyThePhaseChanges)
{
    auto modules = std::make_shared<ModuleList>();
    Features::BlinkUpdaterFeature updater(modules);
    updater.ToggleBlink();
    EXPECT_TRUE(updater.IsAlternatePhase());
    updater.ToggleBlink();
    EXPECT_FALSE(updater.IsAlternatePhase());
}

// A module may outlive its controller: its updater must not reach the gone list.
TEST(BlinkToggleEmptyTest, ListGoneOnlyThePhaseChanges)
{
    auto modules = std::make_shared<ModuleList>();
    Features::BlinkUpdaterFeature updater(modules);
    modules.reset();
    updater.ToggleBlink();
    EXPECT_TRUE(updater.IsAlternatePhase());
}

// The first failed write leaves with its exception; the phase stays inverted and later writes are not waited for.
TEST_F(BlinkToggleTest, FirstFailedWriteEndsTheToggle)
{
    jog->Get<Features::ILedsFeature>().Set(0, Red, Blue);
    controller.WriteModified();
    TakeSent(*jog);
    buttons->GetProtocol().OnRequest(0x00, 0x00, {RecordingProtocol::Throws});
    jog->GetProtocol().OnRequest(0x00, 0x03, {-7});

    EXPECT_THROW(Updater().ToggleBlink(), std::runtime_error);
    EXPECT_TRUE(Updater().IsAlternatePhase());
    // The jog's report was started but its check never ran, so nothing marked it again.
    EXPECT_EQ(Sent{"00 03 03 00 00 C8"}, TakeSent(*jog));
    EXPECT_FALSE(jog->Get<Features::ILedsFeature>().IsDirty());
}

// Arrivals and removals during a toggle change the list, not the walk: the walk uses the list as it was.
TEST_F(BlinkToggleTest, ListChangesDuringAToggleAffectTheNextOne)
{
    auto arrived = RecordingModule::Create(ModuleType::C_TBar, onButtonsUpdated, ProtocolOutputs(false));
    std::weak_ptr<RecordingModule> removed = jog;
    bool changed = false;
    bool removedWasWritten = false;
    jog->onWritePass = [&](RecordingModule&) { removedWasWritten = true; };
    buttons->onWritePass = [&](RecordingModule&) {
        if (changed)
            return;
        changed = true;
        // The controller changes the list under its lock: this must not wait for the walk.
        EXPECT_TRUE(controller.Remove(removed.lock()));
        controller.Connect(arrived);
    };
    jog.reset();

    Updater().ToggleBlink();
    EXPECT_TRUE(changed);
    EXPECT_TRUE(removedWasWritten);
    EXPECT_EQ(0, arrived->WritePasses());
    EXPECT_EQ(3u, controller.GetModules().Size());
    // Only the list held the removed module; the walk kept it alive until it was done.
    EXPECT_TRUE(removed.expired());

    Updater().ToggleBlink();
    EXPECT_EQ(1, arrived->WritePasses());
}

// A thread that connects and removes modules while the program's thread toggles must never corrupt the walk.
TEST_F(BlinkToggleTest, TogglingWhileAnotherThreadChangesTheList)
{
    std::atomic<bool> stop{false};
    std::thread arrivals([&] {
        for (int round = 0; round < 200 && !stop.load(); ++round) {
            auto module = RecordingModule::Create(ModuleType::B_7Buttons, onButtonsUpdated, ProtocolOutputs(true));
            module->AddFeatures(nullptr, nullptr);
            controller.GetModules().Add(module);
            if (round % 2 == 1)
                controller.GetModules().Remove(module);
        }
    });
    for (int toggle = 0; toggle < 200; ++toggle)
        Updater().ToggleBlink();
    stop.store(true);
    arrivals.join();
    EXPECT_FALSE(Updater().IsAlternatePhase());
}

// The rhythm of the module that holds the updater drives the toggle through ProcessInputEvents.
TEST(BlinkRhythmTest, ElapsedIntervalTogglesThroughTheHoldingModule)
{
    ButtonsUpdatedCallback onButtonsUpdated = [](const Module&) {};
    FakeController controller(5);
    auto module = RecordingModule::Create(ModuleType::C_TBar, onButtonsUpdated, ProtocolOutputs(false));
    controller.Connect(module);
    module->Get<Features::ILedsFeature>().Set(0, Red, Blue);
    controller.WriteModified();
    module->GetProtocol().ClearSent();

    ASSERT_TRUE(module->WaitInputEvents(2000));
    module->ProcessInputEvents();
    EXPECT_TRUE(controller.GetBlinkUpdater()->IsAlternatePhase());
    EXPECT_EQ((Sent{"00 00 0F 00 00 C8" + RepeatPair("00", 12)}), TakeSent(*module));
}
