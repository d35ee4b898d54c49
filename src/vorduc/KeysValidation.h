// The key check: each key lights its LED while it is held.
#pragma once

#include "vorduc/IconLayout.h"
#include "vorduc/KeyState.h"

#include <ostream>

namespace Oru::DevireController::Vorduc {

class Module;
class ModuleService;

class KeysValidation
{
public:
    explicit KeysValidation(ModuleService& moduleService);

    void PrintBanner(std::ostream& os);
    // Called on the module's reader thread; touches only that module.
    void OnButtonPressed(Module& module, int key, KeyState state);

private:
    Layouts _layouts;
};

} // namespace Oru::DevireController::Vorduc
