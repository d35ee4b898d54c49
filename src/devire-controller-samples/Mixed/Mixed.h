// The mixed dial and lever sample: the dial lines and brake of the dial sample, the dial braked whenever the lever moves, and the lever's positions logged.
#pragma once

#include "Common/Application.h"
#include "Common/BrakedDial.h"
#include "Common/HeldModule.h"

#include "Oru/DevireController/Features/LeverFeature.h"

namespace Oru::DevireController::Sample {

class MixedApplication : public Application
{
public:
    using Application::Application;

protected:
    void Banner() override;
    // Takes modules with a lever or a dial; the last of each kind announced is remembered.
    bool OnConnected(const std::shared_ptr<Module>& module) override;

    // Asks the remembered dial module for that brake state; a request while
    // the dial reports no brake is traced.
    // Threads: main.
    void Brake(bool on);
    // Logs one lever position of `module`.
    void Log(const Module& module, const Features::LeverEventArgs& args) const;

    // The remembered dial module and the angle counter.
    BrakedDial _dial;
    // The last lever module announced; only kept.
    HeldModule _lever;
};

} // namespace Oru::DevireController::Sample
