// The workbench's LED layouts written into a module's LEDs.
#include "InteractiveTest/LedsLayout.h"

#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"

#include <algorithm>

namespace Oru::DevireController::Sample {

using Features::ILedsFeature;

// Copies a colour table, supplied by the derived class for the module's type, into the module's
// LEDs through its palette.
void LedsLayout::SetLeds(Module& module) const
{
    if (!module.Has<ILedsFeature>())
        return;
    const ModuleType type = module.GetType();
    const int count = GetLedsCount(type);
    if (count == 0)
        return;
    ILedsFeature& leds = module.Get<ILedsFeature>();
    const Features::SystemColor* const colors = GetColors(type);
    if (!colors) {
        leds.SetAll(Features::SystemColor::Black);
        return;
    }
    // The type's count bounds the reading of the table and the feature's own count the writing of
    // LEDs, so every table needs at least the smaller number of entries.
    for (int i = 0; i < std::min(count, leds.GetCount()); ++i) {
        const Features::ColorRgb color = leds.GetPalette()[colors[i]];
        leds.Set(i, color, color);
    }
}

} // namespace Oru::DevireController::Sample
