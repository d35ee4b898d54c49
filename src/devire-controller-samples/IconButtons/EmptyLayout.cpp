// The "Empty" icon layout written into an OLED.
#include "IconButtons/EmptyLayout.h"

#include "Oru/DevireController/Features/OledFeature.h"

namespace Oru::DevireController::Sample {

void EmptyLayout::SetIcons(Module& module, Highlight /*highlight*/) const
{
    if (!module.Has<Features::OledFeature>())
        return;
    Features::OledFeature& oled = module.Get<Features::OledFeature>();
    for (uint16_t slot = 0; slot < oled.GetSlotCount(); ++slot)
        oled.SetIcon(slot, 0, 0);
}

} // namespace Oru::DevireController::Sample
