// The base of the workbench's LED layouts: a table of system colours per module type, written into a module's LEDs.
#pragma once

#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/ModuleType.h"

namespace Oru::DevireController::Sample {

class LedsLayout
{
public:
    virtual ~LedsLayout() = default;
    virtual const char* GetName() const = 0;
    // Every LED from the table, or all black for a type without one; nothing
    // for a module without LEDs or a type without keys.
    virtual void SetLeds(Module& module) const;
    virtual const Features::SystemColor* GetColors(ModuleType type) const = 0;

    static int GetLedsCount(ModuleType type) { return Module::GetKeysCount(type); }
};

} // namespace Oru::DevireController::Sample
