// The "OneIcon" icon layout: one chosen icon on every slot.
#pragma once

#include "InteractiveTest/IconLayout.h"

namespace Oru::DevireController::Sample {

class OneIconLayout : public IconLayout
{
public:
    const char* GetName() const override { return "OneIcon"; }
    // Every slot of the OLED, whatever the highlight.
    void SetIcons(Module& module, Highlight highlight) const override;
    const Icon* GetIcons(ModuleType /*type*/) const override { return nullptr; }

    // The icon shown on every slot.
    Icon _icon = 0;
};

} // namespace Oru::DevireController::Sample
