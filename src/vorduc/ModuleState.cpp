// Module state names.
#include "vorduc/ModuleState.h"

namespace Oru::DevireController::Vorduc {

// Turns a state into its display name by indexing a table kept in enumerator order, with a bounds
// check that gives other values "Unknown".
const char* ModuleStateHelper::GetName(ModuleState state)
{
    static const char* const names[] = {"Unknown", "InUse",   "Booting",   "BootLoader",
                                        "LeavingBootLoader", "Testing", "Available", "Flashing"};
    const int value = static_cast<int>(state);
    return value >= 0 && value < 8 ? names[value] : "Unknown";
}

} // namespace Oru::DevireController::Vorduc
