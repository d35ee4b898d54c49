// The workbench: the interactive hardware test of the panel's keys, LEDs, icons, screens, contrast, beeper, dial and lever.
#pragma once

#include "Common/Application.h"
#include "Common/InputOutput.h"
#include "InteractiveTest/Layouts.h"
#include "InteractiveTest/LedsLayout.h"
#include "InteractiveTest/OneIconLayout.h"

#include "Oru/DevireController/Features/KeyEventArgs.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace Oru::DevireController::Sample {

// Threads: main runs every hook and handler; OnConnected of a later module
// runs on a waiter thread, so the stored modules are guarded.
class InteractiveTest : public Application
{
public:
    // The value file of GPIO 42, the panel beeper (active low).
    static std::string DefaultBeeperPath();
    // value + step within 0 to 255: 256 gives 255, anything else outside 1 to 255 gives 0.
    static int IncrementContrast(int value, int step);

    InteractiveTest(int argc, char** argv, const std::string& beeperPath = DefaultBeeperPath());

protected:
    int Parse(int argc, char** argv) override;
    int Initialize() override;
    void Started() override;
    void Stopping() override;
    void Banner() override {}
    void ShowHelp() override;
    void Idle() override { Application::Idle(); }
    bool OnConnected(const std::shared_ptr<Module>& module) override;

    void ShowLayouts();
    // One key report; `what` is not printed.
    void KeyEvent(Module& module, const Features::KeyEventArgs& args, const char* what);
    void RegisterButtons(Module& module);
    void RegisterButtonsWithIcons(Module& module);
    void SetIconIndex(uint16_t icon);
    void OnNextIcon();
    void OnNextLayout(Module& module);
    void RefreshIcons();
    void RefreshLeds();
    void SetScreen(int screen);
    void OnNextScreen(Module& module);
    void HideFullscreen();
    void SetContrast(int contrast);
    void OnNextContrast(Module& module);
    void SetBeep(bool on);

    // Dial and lever.
    void RegisterDial(Module& module);
    void RegisterLever(Module& module);
    // Asks the dial module to engage or release its brake when that differs from its last report.
    void Brake(bool on);
    void SetLeverProgress(Module& module, int value);
    void SetLeverProgress(Module& module);

    std::shared_ptr<Module> KeysModule() const;
    std::shared_ptr<Module> DialModule() const;

    Tessolan::InputOutput _beeper;
    bool _beep = false;
    int _screen = 0;
    int _contrast = 128;
    std::shared_ptr<LedsLayout> _ledsLayout;
    Layouts _layouts;
    std::shared_ptr<OneIconLayout> _oneIcon;
    bool _skipNextKey = false;
    std::chrono::system_clock::time_point _inputStart{};
    bool _monitoring = true;
    int _largestKeyCount = 0;
    bool _shiftLatch = false;
    bool _capslock = false;
    // Sum of all dial steps; 72 per revolution.
    int _dialPosition = 0;

private:
    void OnButtonPressed(Module& module, const Features::KeyEventArgs& args);
    void OnButtonReleased(Module& module, const Features::KeyEventArgs& args);
    void OnIconPressed(Module& module, const Features::KeyEventArgs& args);
    void OnIconReleased(Module& module, const Features::KeyEventArgs& args);

    mutable Oru::Wy::Core::Mutex _modulesMutex;
    std::shared_ptr<Module> _keysModule ORU_GUARDED_BY(_modulesMutex);
    std::shared_ptr<Module> _dialModule ORU_GUARDED_BY(_modulesMutex);
    std::shared_ptr<Module> _leverModule ORU_GUARDED_BY(_modulesMutex);
};

} // namespace Oru::DevireController::Sample
