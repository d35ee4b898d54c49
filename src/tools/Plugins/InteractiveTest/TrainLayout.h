// The "Train" icon layout: the icons of a train control desk, some shown highlighted.
#pragma once

#include "InteractiveTest/IconLayout.h"

namespace Oru::DevireController::Sample {

class TrainLayout : public IconLayout
{
public:
    const char* GetName() const override { return "Train"; }
    const Icon* GetIcons(ModuleType type) const override;

    static const Icon _moduleA[20];
    static const Icon _moduleB[14];
    static const Icon _moduleT[18];
};

} // namespace Oru::DevireController::Sample
