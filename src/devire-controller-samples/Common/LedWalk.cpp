// The colour walk of the LED samples.
#include "Common/LedWalk.h"

#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

namespace Oru::DevireController::Sample {

using Features::ILedsFeature;
using Features::SystemColor;

void SetLedColor(IController& controller, Oru::Wy::Core::ILogger* logger, SystemColor& current, SystemColor color,
                 int index)
{
    // Only the colour is compared: the same colour with another index changes nothing.
    // StepLedColor is not held up by this, because its next colour always differs from the current
    // one.
    if (color == current)
        return;
    current = color;
    if (index < 0)
        ORU_LOG_INFO(logger, "SetColor(" << static_cast<int>(color) << ')');
    else
        ORU_LOG_INFO(logger, "SetColor(" << index << ',' << static_cast<int>(color) << ')');
    for (const std::shared_ptr<Module>& module : controller) {
        if (!module->Has<ILedsFeature>())
            continue;
        ILedsFeature& leds = module->Get<ILedsFeature>();
        if (index < 0) {
            leds.SetAll(color);
            continue;
        }
        const int count = leds.GetCount();
        // In a walk over 5 LEDs, a module with 3 goes dark at indexes 3 and 4, and at 0 before its
        // first LED is lit again; at 1 and 2 the LEDs lit earlier stay on.
        if (index == 0 || index >= count)
            leds.SetAll(SystemColor::Black);
        if (index < count) {
            // The colour is looked up in each module's own palette.
            const Features::ColorRgb rgb = leds.GetPalette()[color];
            leds.Set(index, rgb, rgb);
        }
    }
}

void StepLedColor(IController& controller, Oru::Wy::Core::ILogger* logger, SystemColor& current, int& index, int count)
{
    int color = static_cast<int>(current) + 1;
    // Colour 4 steps to 5, which wraps to 1, so the walk leaves out 0.
    if (color >= 5)
        color = 1;
    SetLedColor(controller, logger, current, static_cast<SystemColor>(color), index);
    if (++index >= count)
        index = 0;
}

} // namespace Oru::DevireController::Sample
