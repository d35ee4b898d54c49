// The "Another" icon layout: the original key icons with the top and bottom icons of some keys swapped.
#pragma once

#include "IconButtons/IconLayout.h"

namespace Oru::DevireController::Sample {

class AnotherLayout : public IconLayout
{
public:
    const char* GetName() const override { return "Another"; }
    const Icon* GetIcons(ModuleType type) const override;

    static const Icon _moduleA[20];
    static const Icon _moduleB[14];
    static const Icon _moduleT[18];
};

} // namespace Oru::DevireController::Sample
