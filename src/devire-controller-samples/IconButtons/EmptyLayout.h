// The "Empty" icon layout: no icon on any slot.
#pragma once

#include "IconButtons/IconLayout.h"

namespace Oru::DevireController::Sample {

class EmptyLayout : public IconLayout
{
public:
    const char* GetName() const override { return "Empty"; }
    // Every slot of the OLED, whatever the highlight.
    void SetIcons(Module& module, Highlight highlight) const override;
    const Icon* GetIcons(ModuleType /*type*/) const override { return nullptr; }
};

} // namespace Oru::DevireController::Sample
