// The "Train" LED layout: the LED colours that go with the Train icon layout.
#pragma once

#include "InteractiveTest/LedsLayout.h"

namespace Oru::DevireController::Sample {

class TrainLeds : public LedsLayout
{
public:
    const char* GetName() const override { return "Train"; }
    const Features::SystemColor* GetColors(ModuleType type) const override;

    static const Features::SystemColor _moduleA[15];
    static const Features::SystemColor _moduleB[12];
    static const Features::SystemColor _moduleT[5];
    static const Features::SystemColor _moduleS[10];
};

} // namespace Oru::DevireController::Sample
