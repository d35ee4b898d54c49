// The "TopBottom" icon layout written into an OLED.
#include "InteractiveTest/TopBottomLayout.h"

#include "Oru/DevireController/Features/OledFeature.h"

namespace Oru::DevireController::Sample {

void TopBottomLayout::SetIcons(Module& module, Highlight /*highlight*/) const
{
    if (!module.Has<Features::OledFeature>())
        return;
    Features::OledFeature& oled = module.Get<Features::OledFeature>();
    for (uint16_t slot = 0; slot < oled.GetSlotCount(); ++slot)
        oled.SetIcon(slot, (slot & 1) ? 6 : 4, (slot & 1) ? 7 : 5);
}

} // namespace Oru::DevireController::Sample
