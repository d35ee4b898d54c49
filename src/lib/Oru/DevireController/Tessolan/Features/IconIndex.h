// The OLED icon slot shown on a key of the modules with a display.
#pragma once

#include "Oru/DevireController/ModuleType.h"

namespace Oru::DevireController::Tessolan::Features {

// The slot of icon key `key` (0 is the first key that shows an icon) on a
// module of `type`: A and G 0, 2, 4, 6, 8, 1, 3, 5, 7, 9; B 0, 2, 4, 6, 1, 3,
// 5; C 0, 2, 4, 6, 8. -1 for every key of the types without a display (D,
// E, F) and for a negative key. On the other types a key not below the
// type's key count, and a key beyond the type's table, throw PreCondition; a
// type outside the type table throws DevireControllerException.
// Threads: any.
int GetIconIndexForKey(ModuleType type, int key);

} // namespace Oru::DevireController::Tessolan::Features
