// The icon-buttons sample: key presses light LEDs and toggle icons, the keys of a module without icons step layouts, contrast and screens and switch the beeper.
#pragma once

#include "Common/Application.h"
#include "Common/InputOutput.h"
#include "IconButtons/Layouts.h"

#include "Oru/DevireController/Features/KeyEventArgs.h"

#include <atomic>
#include <string>

namespace Oru::DevireController::Sample {

class ButtonsApplication : public Application
{
public:
    // The value file of GPIO 42, the panel beeper (active low).
    static std::string DefaultBeeperPath();

    ButtonsApplication(int argc, char** argv, const std::string& beeperPath = DefaultBeeperPath());

protected:
    void Banner() override;
    // Stops at the first pass when no module with icon buttons is registered.
    void Idle() override;
    bool OnConnected(const std::shared_ptr<Module>& module) override;

    void RegisterButtons(Module& module);
    void RegisterButtonsWithIcons(Module& module);
    // The key states of a started module; `what` is not printed.
    void KeyEvent(Module& module, const Features::KeyEventArgs& args, const char* what) const;

    void RefreshIcons();
    void OnNextLayout(Module& module);
    void SetScreen(int screen);
    void OnNextScreen(Module& module);
    void HideFullscreen();
    void SetContrast(int contrast);
    void OnNextContrast(Module& module);

    Tessolan::InputOutput _beeper;
    int _screen = 0;
    int _contrast = 128;
    Layouts _layouts;
    // Raised by OnConnected, which runs on a waiter thread for later modules; read by Idle.
    std::atomic<int> _largestKeyCount{0};
    bool _noModuleReported = false;
    bool _capslock = false;
    bool _beepToggle = false;

private:
    void OnButtonPressed(Module& module, const Features::KeyEventArgs& args);
    void OnButtonReleased(Module& module, const Features::KeyEventArgs& args);
    void OnIconPressed(Module& module, const Features::KeyEventArgs& args);
    void OnIconReleased(Module& module, const Features::KeyEventArgs& args);
    // The current layout's table, or icon 0 on every slot for a type without one.
    void ApplyLayout(Module& module) const;
};

} // namespace Oru::DevireController::Sample
