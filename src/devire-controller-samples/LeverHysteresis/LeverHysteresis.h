// The hysteresis sample: logs the lever module's positions with the lever filter off at start; any key of the lever module switches the lever and dial filters.
#pragma once

#include "Common/Application.h"
#include "Common/HeldModule.h"

#include "Oru/DevireController/Features/LeverFeature.h"

namespace Oru::DevireController::Sample {

class LeverApplication : public Application
{
public:
    LeverApplication(int argc, char** argv);

protected:
    void Banner() override;
    // Stops the program when no lever module is held, then the framework's pass.
    void Idle() override;
    bool OnConnected(const std::shared_ptr<Module>& module) override;
    // Forgets the lever module when it leaves.
    void OnDisconnected(Module& module) override;

    void Log(const Module& module, const Features::LeverEventArgs& args) const;

    // The lever module, held from its announcement to its removal.
    HeldModule _module;
};

} // namespace Oru::DevireController::Sample
