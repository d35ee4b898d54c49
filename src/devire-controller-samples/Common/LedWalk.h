// The colour walk of the LED samples: one LED marked in a colour on every LED module of the controller, and the step to the next LED and colour.
#pragma once

#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/Wy/Core/Logging/ILogger.h"

namespace Oru::DevireController {
class IController;
} // namespace Oru::DevireController

namespace Oru::DevireController::Sample {

// Marks LED `index` in `color` (as colour and alternate colour) on every
// module of `controller` that has LEDs, whether the program took it or not;
// when `index` is 0 or at or beyond a module's count, that module's LEDs go
// dark first. A negative index marks every LED in `color`. Nothing, not even
// the Info line "SetColor(...)", when `color` equals `current`; otherwise
// `current` becomes `color`.
// Threads: main.
void SetLedColor(IController& controller, Oru::Wy::Core::ILogger* logger, Features::SystemColor& current,
                 Features::SystemColor color, int index);

// One step of the walk: the colour after `current` (White, Red, Green, Blue,
// then White again) on LED `index`, then `index` moves on, back to 0 once it
// reaches `count`.
// Threads: main.
void StepLedColor(IController& controller, Oru::Wy::Core::ILogger* logger, Features::SystemColor& current, int& index,
                  int count);

} // namespace Oru::DevireController::Sample
