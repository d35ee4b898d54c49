// A module's life-cycle state in the tool.
#pragma once

namespace Oru::DevireController::Vorduc {

enum class ModuleState : int
{
    Unknown = 0,
    InUse = 1,
    Booting = 2,
    BootLoader = 3,
    LeavingBootLoader = 4,
    Testing = 5,
    Available = 6,
    Flashing = 7,
};

class ModuleStateHelper
{
public:
    // "Unknown" for a value outside the enumeration.
    static const char* GetName(ModuleState state);
};

} // namespace Oru::DevireController::Vorduc
