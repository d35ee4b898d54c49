// The keys sample: one line per key press and release with the states of all keys of the module, lever and dial values, and the key's LED lit while it is down.
#pragma once

#include "Common/Application.h"

#include "Oru/DevireController/Features/KeyEventArgs.h"

namespace Oru::DevireController::Sample {

// Selects the threaded main loop.
extern bool isThreaded;

class KeysApplication : public Application
{
public:
    KeysApplication(int argc, char** argv);

protected:
    void Banner() override;
    bool OnConnected(const std::shared_ptr<Module>& module) override;
    void Idle() override;
    void InitializeController() override;

    // Connects the key feature's press and release signals to KeyEvent.
    void RegisterKeys(Module& module);
    // Runs on the main thread inside ProcessInputEvents.
    void KeyEvent(Module& module, const Features::KeyEventArgs& args, const char* what) const;
};

} // namespace Oru::DevireController::Sample
