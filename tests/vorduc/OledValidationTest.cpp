// The interactive handlers and the key check on a bus of one module of each kind.
#include "FakeModuleBus.h"

#include "vorduc/IconType.h"
#include "vorduc/KeysValidation.h"
#include "vorduc/Module.h"
#include "vorduc/ModuleService.h"
#include "vorduc/OledValidation.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace Oru::Testing {
namespace {

using namespace DevireController::Vorduc;
using Bytes = FakeModuleUsb::Bytes;
using Color = Led::Color;

constexpr auto Pressed = KeyState::JustPressed;
constexpr auto Released = KeyState::JustReleased;

uint16_t Icon(IconType icon)
{
    return static_cast<uint16_t>(icon);
}

class OledValidationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Module::pauses = false;
        for (ModuleType type : {ModuleType::A_10Buttons, ModuleType::B_7Buttons, ModuleType::C_TBar,
                                ModuleType::D_Jog, ModuleType::E_10Buttons, ModuleType::F_4Buttons})
            usb[type] = bus->Add(type);
        service = std::make_unique<ModuleService>(stop, bus);
        Output([&] { service->Discover(ModuleMode::Test); });
        for (auto& [type, fake] : usb)
            fake->ClearSent();
        validation = std::make_unique<OledValidation>(*service);
    }
    void TearDown() override
    {
        stop = true;
        validation.reset();
        service.reset();
        Module::pauses = true;
    }

    Module& M(ModuleType type) { return *service->First(type); }

    // What the action writes on standard output.
    static std::string Output(const std::function<void()>& action)
    {
        ::testing::internal::CaptureStdout();
        action();
        return ::testing::internal::GetCapturedStdout();
    }

    std::string Press(ModuleType type, int key, KeyState state = Pressed)
    {
        return Output([&] { validation->OnButtonPressed(M(type), key, state); });
    }

    std::string Id(ModuleType type)
    {
        std::ostringstream id;
        M(type).LogId(id);
        return id.str();
    }

    int Brakes(uint8_t sub)
    {
        int n = 0;
        for (const Bytes& sent : usb[ModuleType::D_Jog]->Sent())
            n += sent == Bytes{8, sub, 0};
        return n;
    }

    std::shared_ptr<FakeModuleBus> bus = std::make_shared<FakeModuleBus>();
    std::map<ModuleType, std::shared_ptr<FakeModuleUsb>> usb;
    std::atomic<bool> stop{false};
    std::unique_ptr<ModuleService> service;
    std::unique_ptr<OledValidation> validation;
};

// Catches: the first layout not shown, shown on modules without a display, or shown again by a later call.
TEST_F(OledValidationTest, FirstLayoutIsShownOnce)
{
    EXPECT_EQ("Icons Layout 0 Legacy Default\n", Output([&] { validation->SetLayout(0); }));
    EXPECT_EQ(Icon(IconType::MIX), M(ModuleType::A_10Buttons)._oled.GetIcon(0));
    EXPECT_EQ(Icon(IconType::NETWORK), M(ModuleType::B_7Buttons)._oled.GetIcon(0));
    EXPECT_EQ(Icon(IconType::LOOP), M(ModuleType::C_TBar)._oled.GetIcon(0));
    for (ModuleType type : {ModuleType::D_Jog, ModuleType::E_10Buttons, ModuleType::F_4Buttons})
        EXPECT_EQ(0, M(type)._oled.GetIcon(0)) << ModuleTypeHelper::ToString(type);
    EXPECT_EQ("", Output([&] { validation->SetLayout(0); }));
    EXPECT_EQ("Icons Layout 0 Legacy Top\n", Output([&] { validation->SetLayout(0, IconLayout::Highlight::Top); }));
    EXPECT_EQ(Icon(IconType::MIX_Selected), M(ModuleType::A_10Buttons)._oled.GetIcon(0));
}

// Catches: the key's LED not following the key, or the icon not switching back at the release.
TEST_F(OledValidationTest, IconKeyShowsTheOtherFormWhileHeld)
{
    Output([&] { validation->SetLayout(0); });
    Module& a = M(ModuleType::A_10Buttons);
    EXPECT_EQ("", Press(ModuleType::A_10Buttons, 8));
    EXPECT_EQ(Color::Grey, a._led.Get(8));
    EXPECT_EQ(Icon(IconType::CAM_F_Selected), a._oled.GetIcon(1));
    EXPECT_EQ(Icon(IconType::MIX), a._oled.GetIcon(0));
    EXPECT_EQ("", Press(ModuleType::A_10Buttons, 8, Released));
    EXPECT_EQ(Color::Black, a._led.Get(8));
    EXPECT_EQ(Icon(IconType::CAM_F), a._oled.GetIcon(1));

    // Key 13 is icon position 1 (slots 2 and 3); the T-bar's key 1 is its position 2.
    Press(ModuleType::A_10Buttons, 13);
    EXPECT_EQ(Icon(IconType::CAM_A_Selected), a._oled.GetIcon(3));
    Press(ModuleType::C_TBar, 1);
    EXPECT_EQ(Icon(IconType::BROWSE_Selected), M(ModuleType::C_TBar)._oled.GetIcon(5));
    Press(ModuleType::C_TBar, 1, Released);
    EXPECT_EQ(Icon(IconType::BROWSE), M(ModuleType::C_TBar)._oled.GetIcon(5));
}

// Catches: shift toggled at the release, its LED not following it, or shift not choosing the upper icon.
TEST_F(OledValidationTest, MasterKeyTogglesShift)
{
    Output([&] { validation->SetLayout(0); });
    Module& e = M(ModuleType::E_10Buttons);
    Press(ModuleType::E_10Buttons, 8);
    EXPECT_EQ(Color::Grey, e._led.Get(0));
    EXPECT_EQ(Color::Grey, e._led.Get(8));
    Press(ModuleType::E_10Buttons, 8, Released);
    EXPECT_EQ(Color::Grey, e._led.Get(0));
    EXPECT_EQ(Color::Black, e._led.Get(8));

    Press(ModuleType::A_10Buttons, 8);
    EXPECT_EQ(Icon(IconType::MIX_Selected), M(ModuleType::A_10Buttons)._oled.GetIcon(0));
    EXPECT_EQ(Icon(IconType::CAM_F), M(ModuleType::A_10Buttons)._oled.GetIcon(1));

    Press(ModuleType::E_10Buttons, 8);
    EXPECT_EQ(Color::Black, e._led.Get(0));
    // The F module's key 8 is its master key too.
    Press(ModuleType::F_4Buttons, 8);
    EXPECT_EQ(Color::Grey, M(ModuleType::F_4Buttons)._led.Get(0));
}

// Catches: the screen key of a keys-only module stepping one module only, or a wrong cycle.
TEST_F(OledValidationTest, ScreenKeyOfKeysModuleStepsAllModules)
{
    std::string lines;
    for (int i = 0; i < 5; ++i) {
        lines += Press(ModuleType::E_10Buttons, 11);
        Press(ModuleType::E_10Buttons, 11, Released);
    }
    EXPECT_EQ("SetScreen 0\nSetScreen 1\nSetScreen 2\nSetScreen 3\nSetScreen 0\n", lines);
    for (const auto& module : service->GetModules())
        EXPECT_TRUE(module->_oled.GetModified() & Oled::ScreenMode) << ModuleTypeHelper::ToString(module->GetType());
    EXPECT_EQ("SetScreen 1\n", Press(ModuleType::F_4Buttons, 17));
}

// Catches: the screen key of a display module stepping the others, or a wrong line.
TEST_F(OledValidationTest, ScreenKeyOfDisplayModuleStepsItself)
{
    EXPECT_EQ(Id(ModuleType::A_10Buttons) + "::SetScreen(0)\n", Press(ModuleType::A_10Buttons, 3));
    EXPECT_TRUE(M(ModuleType::A_10Buttons)._oled.GetModified() & Oled::ScreenMode);
    EXPECT_FALSE(M(ModuleType::B_7Buttons)._oled.GetModified() & Oled::ScreenMode);
    EXPECT_EQ("", Press(ModuleType::A_10Buttons, 3, Released));
    EXPECT_EQ(Id(ModuleType::B_7Buttons) + "::SetScreen(1)\n", Press(ModuleType::B_7Buttons, 3));
}

// Catches: the clear key not leaving the clear request alone, or acting at the release.
TEST_F(OledValidationTest, ClearKeys)
{
    Module& f = M(ModuleType::F_4Buttons);
    EXPECT_EQ("Clear\n", Press(ModuleType::F_4Buttons, 18));
    EXPECT_EQ(Oled::ClearModified, f._oled.GetModified());
    EXPECT_EQ(Color::Grey, f._led.Get(18));
    EXPECT_EQ("", Press(ModuleType::F_4Buttons, 18, Released));
    EXPECT_EQ(Color::Black, f._led.Get(18));

    Module& a = M(ModuleType::A_10Buttons);
    a._oled.SetBarValue(5);
    EXPECT_EQ("Clear\n", Press(ModuleType::A_10Buttons, 4));
    EXPECT_EQ(Oled::ClearModified, a._oled.GetModified());
}

// Catches: the B module's key 1 not braking the jog at both edges, or its press not stepping the highlight.
TEST_F(OledValidationTest, SevenKeysFirstKeyBrakesAndHighlights)
{
    Output([&] { validation->SetLayout(0); });
    EXPECT_EQ("Icons Layout 0 Legacy Top\n", Press(ModuleType::B_7Buttons, 1));
    EXPECT_EQ(1, Brakes(1));
    EXPECT_EQ(Icon(IconType::NETWORK_Selected), M(ModuleType::B_7Buttons)._oled.GetIcon(0));
    EXPECT_EQ(Icon(IconType::MIX), M(ModuleType::A_10Buttons)._oled.GetIcon(0));
    EXPECT_EQ("", Press(ModuleType::B_7Buttons, 1, Released));
    EXPECT_EQ(2, Brakes(1));
}

// Catches: a wrong highlight cycle or a step without its line.
TEST_F(OledValidationTest, HighlightKeyCycles)
{
    Output([&] { validation->SetLayout(0); });
    std::string lines;
    for (int i = 0; i < 5; ++i)
        lines += Press(ModuleType::A_10Buttons, 1);
    EXPECT_EQ("Icons Layout 0 Legacy Top\nIcons Layout 0 Legacy Bottom\nIcons Layout 0 Legacy All\n"
              "Icons Layout 0 Legacy Inverted\nIcons Layout 0 Legacy Default\n",
              lines);
    EXPECT_EQ("Icons Layout 0 Legacy Inverted\n",
              Output([&] { validation->OnPreviousHighlight(M(ModuleType::A_10Buttons)); }));
    // Through a keys module the highlight goes to every display module.
    EXPECT_EQ("Icons Layout 0 Legacy Default\n", Press(ModuleType::E_10Buttons, 9));
}

// Catches: layouts not cycling, or a display module's step writing a line or touching the others.
TEST_F(OledValidationTest, LayoutKeyCycles)
{
    Output([&] { validation->SetLayout(0); });
    EXPECT_EQ("Icons Layout 1 Another Default\n", Press(ModuleType::E_10Buttons, 10));
    EXPECT_EQ(Icon(IconType::RST_CAM_Selected), M(ModuleType::A_10Buttons)._oled.GetIcon(0));
    EXPECT_EQ("Icons Layout 0 Legacy Default\n", Press(ModuleType::F_4Buttons, 16));
    EXPECT_EQ("", Press(ModuleType::A_10Buttons, 2));
    EXPECT_EQ(Icon(IconType::RST_CAM_Selected), M(ModuleType::A_10Buttons)._oled.GetIcon(0));
    EXPECT_EQ(Icon(IconType::NETWORK), M(ModuleType::B_7Buttons)._oled.GetIcon(0));
}

// Catches: a jog turn with the brake on not releasing it, a lever move not braking, or wrong lines.
TEST_F(OledValidationTest, JogAndLever)
{
    Module& jog = M(ModuleType::D_Jog);
    Module& tbar = M(ModuleType::C_TBar);
    EXPECT_EQ("Elapsed: 0 msec, brake: 1 value: 2 accumulated:2\nUnbrake\n",
              Output([&] { validation->OnJog(jog, 2, 1); }));
    EXPECT_EQ(1, Brakes(0));
    EXPECT_EQ("50\n", Output([&] { validation->OnLever(tbar, 50); }));
    EXPECT_EQ(0, Brakes(1));

    const std::string line = Output([&] { validation->OnJog(jog, -3, 0); });
    EXPECT_EQ(0u, line.find("Elapsed: ")) << line;
    EXPECT_NE(std::string::npos, line.find(" msec, brake: 0 value: -3 accumulated:-1\n")) << line;
    EXPECT_EQ(1, Brakes(0));
    EXPECT_EQ("60\nBrake\n", Output([&] { validation->OnLever(tbar, 60); }));
    EXPECT_EQ(1, Brakes(1));

    usb[ModuleType::C_TBar]->ClearSent();
    Output([&] { tbar._oled.SendModifiedBar(); });
    EXPECT_EQ((std::vector<Bytes>{{1, 4, 1, 60}}), usb[ModuleType::C_TBar]->Sent());
    EXPECT_EQ("Elapsed", Output([&] { validation->OnJog(jog, 0, 1); }).substr(0, 7));
    EXPECT_EQ(1, Brakes(0));
}

// Catches: held keys, plain releases or the lever's and jog's indices handled as keys.
TEST_F(OledValidationTest, OtherStatesAndKeysAreIgnored)
{
    Output([&] { validation->SetLayout(0); });
    Module& a = M(ModuleType::A_10Buttons);
    for (KeyState state : {KeyState::Hold, KeyState::Released, KeyState::Unknown})
        EXPECT_EQ("", Press(ModuleType::A_10Buttons, 8, state));
    EXPECT_EQ("", Press(ModuleType::A_10Buttons, 32));
    EXPECT_EQ("", Press(ModuleType::A_10Buttons, 33));
    EXPECT_EQ(Color::Black, a._led.Get(8));
    EXPECT_EQ(Icon(IconType::CAM_F), a._oled.GetIcon(1));
    // Keys 5 to 7 of a display module and the keys module's icon keys do nothing beyond the LED.
    EXPECT_EQ("", Press(ModuleType::A_10Buttons, 5));
    EXPECT_EQ("", Press(ModuleType::E_10Buttons, 16));
    EXPECT_EQ(Color::Grey, M(ModuleType::E_10Buttons)._led.Get(16));
}

TEST_F(OledValidationTest, BannerNamesKeysOnlyWithButtonModules)
{
    std::ostringstream full;
    validation->PrintBanner(full);
    EXPECT_EQ("RETURN key on PC to stop application.\n"
              "Press any button on the remote to check button status\n"
              "master button on F, 7 or 10 keys module\n"
              "1th to toggle highlighted icons\n"
              "2th to decrement highlighting (default,top,bottom,all,inverted)\n"
              "3th to increment highlighting (default,top,bottom,all,inverted)\n"
              "4th to increment current icons layout\n"
              "5th to increment current screen displayed on oled\n"
              "6th to clear oled\n",
              full.str());

    ModuleService jogOnly(stop, bus);
    jogOnly.Add(service->First(ModuleType::D_Jog));
    std::ostringstream brief;
    OledValidation(jogOnly).PrintBanner(brief);
    EXPECT_EQ("RETURN key on PC to stop application.\n"
              "Press any button on the remote to check button status\n",
              brief.str());
}

// Catches: the key check lighting LEDs for held keys or keys beyond the LEDs.
TEST_F(OledValidationTest, KeysValidationLightsTheKeyLed)
{
    KeysValidation keys(*service);
    std::ostringstream banner;
    keys.PrintBanner(banner);
    EXPECT_EQ("RETURN key on PC to stop application.\nPress any button on the remote to check button led status\n",
              banner.str());
    Module& b = M(ModuleType::B_7Buttons);
    keys.OnButtonPressed(b, 32, Pressed);
    EXPECT_EQ(Color::Grey, b._led.Get(32));
    keys.OnButtonPressed(b, 32, KeyState::Hold);
    EXPECT_EQ(Color::Grey, b._led.Get(32));
    keys.OnButtonPressed(b, 32, Released);
    EXPECT_EQ(Color::Black, b._led.Get(32));
    keys.OnButtonPressed(b, 0, Pressed);
    EXPECT_EQ(Color::Grey, b._led.Get(0));
}

} // namespace
} // namespace Oru::Testing
