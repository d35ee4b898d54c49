// The stress program's sweep step and module set-up on modules made in the test: the sweep order and colours, the key handlers, which modules it records.
#include "StressProbe.h"

#include "Common/RecordingBackEnd.h"

#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LedsFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Features/SystemPalette.h"

#include "support/RecordingModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Oru::DevireController;
using Features::SystemColor;
using Oru::Testing::RecordingModule;
using Level = oru::logging::ILogger::Level;

namespace {

void NoButtonsUpdate(const Module&) {}

// The colours of every LED as system colours (Black 0, White 1, Red 2; -1 for others).
std::vector<int> Colors(const Module& module)
{
    const auto& leds = module.Get<Features::ILedsFeature>();
    std::vector<int> colors;
    for (int led = 0; led < leds.GetCount(); ++led) {
        int found = -1;
        for (int color = 0; color < 3; ++color) {
            if (leds.Is(led, static_cast<SystemColor>(color)))
                found = color;
        }
        colors.push_back(found);
    }
    return colors;
}

std::shared_ptr<RecordingModule> Make(ModuleType type, RecordingModule::Configure configure = {})
{
    auto module = RecordingModule::Create(type, &NoButtonsUpdate, std::move(configure));
    module->AddFeatures(nullptr, nullptr);
    return module;
}

// A stress object that is never started: no bus, no threads.
class StressTest : public testing::Test
{
protected:
    std::shared_ptr<Sample::Stress::ModuleInfo> Record(const std::shared_ptr<Module>& module)
    {
        auto info = std::make_shared<Sample::Stress::ModuleInfo>();
        info->module = module;
        return info;
    }

    Oru::Testing::RecordingLogger& logger = Oru::Testing::InstallLogger();
    Oru::Testing::StressProbe stress{&logger};
};

struct SweepStep
{
    int step;
    std::vector<int> colors;
};

} // namespace

// One LED per step, Black first, then Red from LED 0 again, then Black: a
// module with 10 LEDs finishes a sweep every 10 steps.
TEST_F(StressTest, SweepSetsOneLedPerStepAndAlternatesBlackAndRed)
{
    const auto module = Make(ModuleType::E_10Buttons);
    module->Get<Features::ILedsFeature>().SetAll(SystemColor::White);
    const auto info = Record(module);
    ASSERT_TRUE(stress.OnConnected(info));
    ASSERT_EQ(10, info->ledCount);
    const std::vector<SweepStep> steps = {
        {1, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {9, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {10, std::vector<int>(10, 0)},
        {11, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {20, std::vector<int>(10, 2)},
        {21, {0, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
    };
    int done = 0;
    for (const SweepStep& expected : steps) {
        for (; done < expected.step; ++done)
            stress.SetColor(*info);
        EXPECT_EQ(expected.colors, Colors(*module)) << "after step " << expected.step;
    }
    EXPECT_EQ(1, info->ledIndex);
    EXPECT_EQ(static_cast<int>(SystemColor::Black), info->color);
}

// A record without LEDs is left alone by the sweep.
TEST_F(StressTest, SweepLeavesARecordWithoutLedsAlone)
{
    const auto info = Record(Make(ModuleType::D_Jog));
    info->ledCount = 0;
    stress.SetColor(*info);
    EXPECT_EQ(0, info->ledIndex);
    EXPECT_EQ(0, info->color);
}

// A pressed key's LED turns White; the release gives it the record's sweep
// colour of that moment, read when the key is released.
TEST_F(StressTest, PressLightsWhiteAndReleaseTakesTheCurrentSweepColour)
{
    const auto module = Make(ModuleType::E_10Buttons);
    const auto info = Record(module);
    ASSERT_TRUE(stress.OnConnected(info));
    auto& keys = *module->Get<Features::ButtonsFeature>().GetKeys();
    keys.SetValue(*module, 3, 2);
    EXPECT_EQ(1, Colors(*module)[3]);
    info->color = static_cast<int>(SystemColor::Red);
    keys.SetValue(*module, 3, 4);
    EXPECT_EQ(2, Colors(*module)[3]);
    EXPECT_EQ(50, module->Get<Features::ButtonsFeature>().GetNotificationPeriod());
}

// Records only modules with keys, LEDs, a lever or a dial; ledCount is the LED feature's count.
TEST_F(StressTest, RecordsModulesWithInputOrLeds)
{
    const auto bare = Make(ModuleType::E_10Buttons, [](RecordingModule&) {});
    const auto bareInfo = Record(bare);
    EXPECT_FALSE(stress.OnConnected(bareInfo));
    EXPECT_EQ(0, bareInfo->ledCount);

    const auto jog = Make(ModuleType::D_Jog);
    const auto jogInfo = Record(jog);
    EXPECT_TRUE(stress.OnConnected(jogInfo));

    const auto tbar = Make(ModuleType::C_TBar);
    EXPECT_TRUE(stress.OnConnected(Record(tbar)));
}

// An icon module shows the "Legacy" icons (not a full-screen image), and
// each press of a key with an icon toggles that key's bottom icon.
TEST_F(StressTest, IconModuleShowsTheLegacyIconsAndPressesToggleTheBottomIcon)
{
    const auto module = Make(ModuleType::A_10Buttons);
    auto& oled = module->Get<Features::OledFeature>();
    oled.ShowFullscreen(3);
    ASSERT_TRUE(stress.OnConnected(Record(module)));
    EXPECT_FALSE(oled.IsFullscreen());
    const std::vector<uint16_t> legacy = oled.GetIcons();
    ASSERT_EQ(20u, legacy.size());
    EXPECT_NE(std::vector<uint16_t>(20, 0), legacy);

    auto& keys = *module->Get<Features::ButtonsFeature>().GetKeys();
    const int key = module->Get<Features::IconButtonsFeature>().GetFirstIconButton();
    keys.SetValue(*module, key, 2);
    keys.SetValue(*module, key, 4);
    EXPECT_NE(legacy, oled.GetIcons()) << "the first press toggles an icon";
    keys.SetValue(*module, key, 2);
    EXPECT_EQ(legacy, oled.GetIcons()) << "the second press toggles it back";
}

// An OLED with fewer slots than the layout: the precondition is logged, the
// icons stay as they were and the module is still recorded with its LEDs.
TEST_F(StressTest, OledShorterThanTheLayoutIsLoggedAndTheModuleKept)
{
    auto oled = std::make_shared<Features::OledFeature>(4, 0);
    const auto module = Make(ModuleType::A_10Buttons, [&](RecordingModule& m) {
        auto keys = std::make_shared<Features::KeysFeature>(15);
        auto leds = std::make_shared<Features::LedsFeature>(Features::SystemPalette::GetInstance(), 15, 15);
        m.AddFeature(std::make_shared<Features::IconButtonsFeature>(keys, leds, oled));
        m.AddFeature(leds);
        m.AddFeature(oled);
    });
    const auto info = Record(module);
    EXPECT_TRUE(stress.OnConnected(info));
    EXPECT_EQ(15, info->ledCount);
    EXPECT_EQ(std::vector<uint16_t>(4, 0), oled->GetIcons());
    const auto messages = logger.Messages();
    EXPECT_NE(messages.end(), std::find_if(messages.begin(), messages.end(), [](const std::string& m) {
                  return m.find("PreCondition iconCount <= GetIconCount()") != std::string::npos;
              }));
}
