// The dial sample: one line per dial event with the running angle; the dial braked by any module key or 'b' and released by turning.
#pragma once

#include "Common/Application.h"
#include "Common/BrakedDial.h"

#include "Oru/DevireController/Features/KeyEventArgs.h"

namespace Oru::DevireController::Sample {

class DialApplication : public Application
{
public:
    DialApplication(int argc, char** argv);

protected:
    void Banner() override;
    // 'b' brakes, 'B' releases, 'z' and 'Z' reset the angle; any other byte
    // goes to the framework. While no dial module is known no byte has an
    // effect, Escape included.
    void OnKeyPressed(int key) override;
    void OnKeyReleased(int /*key*/) override {}
    // Takes modules with keys or a dial; the last dial announced is the one braked.
    bool OnConnected(const std::shared_ptr<Module>& module) override;

    // Asks the remembered dial module for that brake state.
    // Threads: main.
    void Brake(bool on);
    // A key of `module` went down: brakes, and lights the key's LED white.
    // Threads: main.
    void KeyPressed(Module& module, const Features::KeyEventArgs& args);

    // The remembered dial module and the angle counter.
    BrakedDial _dial;
};

} // namespace Oru::DevireController::Sample
