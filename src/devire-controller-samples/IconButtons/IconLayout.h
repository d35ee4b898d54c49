// The base of the keycaps sample's icon layouts: a table of OLED icon ids per module type, written into a module's OLED.
#pragma once

#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/ModuleType.h"

#include <cstdint>

namespace Oru::DevireController::Sample {

// An even id is an icon in its normal state, the odd id after it the same icon highlighted.
using Icon = uint16_t;

// The blank icon of this icon numbering.
constexpr Icon BlankIcon = 100;

class IconLayout
{
public:
    enum Highlight { None = 0, Top = 1, Bottom = 2, Both = 3, Invert = 4, Alternate = 8 };

    virtual ~IconLayout() = default;
    virtual const char* GetName() const = 0;
    // Writes the layout into the module's OLED; nothing without one. With None
    // a table longer than the OLED throws PreCondition "PreCondition iconCount <= GetIconCount()",
    // and a type without icons gets the blank icon on every slot.
    virtual void SetIcons(Module& module, Highlight highlight) const;
    // Null for a type without a table.
    virtual const Icon* GetIcons(ModuleType type) const = 0;

    static int GetIconsCount(ModuleType type) { return Module::GetIconsCount(type); }
    // The entries of the tables of a type: fewer than its slots for the T-bar.
    static int GetTableLength(ModuleType type);
};

} // namespace Oru::DevireController::Sample
