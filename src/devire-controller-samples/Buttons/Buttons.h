// The buttons sample: one line per button press and release with the key states of the module, lever and dial values, and the button's LED lit while it is down.
#pragma once

#include "Common/Application.h"

#include "Oru/DevireController/Features/KeyEventArgs.h"

namespace Oru::DevireController::Sample {

class ButtonsApplication : public Application
{
public:
    ButtonsApplication(int argc, char** argv);

protected:
    void Banner() override;
    bool OnConnected(const std::shared_ptr<Module>& module) override;
    void Idle() override;

    // Connects the button feature's press and release signals: each sets the button's LED, then calls KeyEvent.
    void RegisterButtons(Module& module);
    // Runs on the main thread inside ProcessInputEvents.
    void KeyEvent(Module& module, const Features::KeyEventArgs& args, const char* what) const;
};

} // namespace Oru::DevireController::Sample
