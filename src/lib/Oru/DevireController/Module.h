// Per-type facts of a control module: keys, OLED icon slots and the first key with an icon.
#pragma once

#include "Oru/DevireController/ModuleType.h"

namespace Oru::DevireController {

// TODO: the module object itself (task queue, features, callbacks, life cycle) joins this class.
class Module
{
public:
    // Keys of a type; every key has one LED (the jog module's single LED is
    // the LED feature's own). Throws DevireControllerException for a value
    // outside the type table.
    static int GetKeysCount(ModuleType type);
    static int GetIconsCount(ModuleType type);
    // Index of the first key that shows an icon.
    static int GetIconKeyOffset(ModuleType type);
};

} // namespace Oru::DevireController
