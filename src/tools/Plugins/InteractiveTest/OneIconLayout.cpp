// The "OneIcon" icon layout written into an OLED.
#include "InteractiveTest/OneIconLayout.h"

#include "Oru/DevireController/Features/OledFeature.h"

namespace Oru::DevireController::Sample {

void OneIconLayout::SetIcons(Module& module, Highlight /*highlight*/) const
{
    if (!module.Has<Features::OledFeature>())
        return;
    Features::OledFeature& oled = module.Get<Features::OledFeature>();
    for (uint16_t slot = 0; slot < oled.GetSlotCount(); ++slot)
        oled.SetIcon(slot, _icon, _icon);
}

} // namespace Oru::DevireController::Sample
