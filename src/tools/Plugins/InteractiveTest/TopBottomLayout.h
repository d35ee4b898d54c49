// The "TopBottom" icon layout: one icon on every top slot, another on every bottom slot.
#pragma once

#include "InteractiveTest/IconLayout.h"

namespace Oru::DevireController::Sample {

class TopBottomLayout : public IconLayout
{
public:
    const char* GetName() const override { return "TopBottom"; }
    // Every slot of the OLED, whatever the highlight.
    void SetIcons(Module& module, Highlight highlight) const override;
    const Icon* GetIcons(ModuleType /*type*/) const override { return nullptr; }
};

} // namespace Oru::DevireController::Sample
