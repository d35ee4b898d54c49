// A module's life state as its information record knows it.
#pragma once

namespace Oru::DevireController {

enum class ModuleState
{
    Unknown = 0,
    Recognized = 1,
    InUse = 2,
    Booting = 3,
    BootLoader = 4,
    LeavingBootLoader = 5,
    Testing = 6,
    Available = 7,
    Flashing = 8,
};

class ModuleStateHelper
{
public:
    ModuleStateHelper() = delete;

    // The state's name; an empty text for a value outside the table, since
    // states arrive from devices and requests.
    static const char* GetString(int state);
};

} // namespace Oru::DevireController
