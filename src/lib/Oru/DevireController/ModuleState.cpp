// Module state names.
#include "Oru/DevireController/ModuleState.h"

#include <iterator>

namespace Oru::DevireController {

const char* ModuleStateHelper::GetString(int state)
{
    // Indexed by the numeric value of ModuleState, so the order must follow the enum.
    static constexpr const char* names[] = {"Unknown", "Recognized", "InUse",     "Booting", "BootLoader",
                                            "LeavingBootLoader", "Testing", "Available", "Flashing"};
    // With nine names, 8 gives "Flashing", while 9 and -1 give "".
    if (state < 0 || state >= static_cast<int>(std::size(names)))
        return "";
    return names[state];
}

} // namespace Oru::DevireController
