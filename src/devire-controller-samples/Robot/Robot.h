// The robot sample: simulated type A modules on the fake bus whose keys follow a state file read on every pass; each press and release is logged.
#pragma once

#include "Common/Application.h"

#include "Oru/DevireController/Features/KeyEventArgs.h"
#include "Oru/DevireController/ModuleType.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Oru::DevireController::Sample {

class Robot : public Application
{
public:
    // `stateFile`: the file read on every pass.
    Robot(int argc, char** argv, std::string stateFile = DefaultStateFile());

    // test.txt in the home folder of the user.
    static std::string DefaultStateFile();

    // Reads unsigned decimal numbers separated by white space up to the first
    // that fails; the low 8 bits of each are one value.
    void ReadStates(ModuleType type, const std::string& line);
    // Applies the values to every module of `type`: key states, or dial steps on a jog module.
    void ReadStates(ModuleType type, const std::vector<uint8_t>& values);

protected:
    // Wants type A and gives each module a fake keys feature, and nothing else.
    void InitializeController() override;
    bool OnConnected(const std::shared_ptr<Module>& module) override;
    // Reads and applies the state file, then pauses for the delay; no
    // terminal keys, no input events, no writes.
    void Idle() override;

    void Log(const Module& module, const Features::KeyEventArgs& args, const char* what) const;

    const std::string _stateFile;
};

} // namespace Oru::DevireController::Sample
