// The workbench's icon layouts written into an OLED, plain or highlighted.
#include "InteractiveTest/IconLayout.h"

#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/Wy/Core/Exception.h"

#include <algorithm>

namespace Oru::DevireController::Sample {

using Features::OledFeature;

// Each figure caps the icon count in SetIcons, so that a layout reporting more icons cannot make
// the loops read past the type's table. A type not listed gives 0, which SetIcons handles as a
// module without icons.
int IconLayout::GetTableLength(ModuleType type)
{
    switch (type) {
    case ModuleType::A_10Buttons:
    case ModuleType::G_10ButtonsV2:
        return 20;
    case ModuleType::B_7Buttons:
        return 14;
    case ModuleType::C_TBar:
        return 18;
    default:
        return 0;
    }
}

void IconLayout::SetIcons(Module& module, Highlight highlight) const
{
    if (!module.Has<OledFeature>())
        return;
    const ModuleType type = module.GetType();
    const Icon* const table = GetIcons(type);
    const int count = std::min(GetIconsCount(type), GetTableLength(type));
    OledFeature& oled = module.Get<OledFeature>();
    // Slots are cleared to icon 0 here so that nothing drawn by an earlier layout stays on the
    // OLED.
    if (!table || count == 0) {
        for (uint16_t slot = 0; slot < oled.GetSlotCount(); ++slot)
            oled.SetIcon(slot, 0, 0);
        return;
    }
    if (highlight == None) {
        if (count > oled.GetSlotCount())
            throw Wy::Core::Exception::PreCondition(ORU_SOURCE_INFO, "PreCondition iconCount <= GetIconCount()");
        for (int i = 0; i < count; ++i)
            oled.SetIcon(static_cast<uint16_t>(i), table[i], table[i]);
        return;
    }
    // Icons are paired, an even number with the odd one after it, and the highlight picks one of
    // the two. For table value 7, n is 6: Invert gives 6, Both gives 7, Bottom gives 7 in odd
    // slots and 6 in even ones, and Top does the reverse. Invert is tested first, so it wins over
    // other bits.
    for (int i = 0; i < count; ++i) {
        const Icon c = table[i];
        const Icon n = static_cast<Icon>(c & ~1u);
        const bool odd = (i & 1) != 0;
        Icon icon = n;
        if (highlight & Invert)
            icon = static_cast<Icon>(c ^ 1u);
        else if ((highlight & Both) == Both)
            icon = static_cast<Icon>(n + 1);
        else if (highlight & Alternate)
            icon = n;
        else if (highlight & Bottom)
            icon = static_cast<Icon>(odd ? n + 1 : n);
        else if (highlight & Top)
            icon = static_cast<Icon>(odd ? n : n + 1);
        oled.SetIcon(static_cast<uint16_t>(i), icon, static_cast<Icon>(icon + 1));
    }
}

} // namespace Oru::DevireController::Sample
