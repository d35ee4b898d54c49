// The "Keys" icon layout: one numbered icon per key slot.
#pragma once

#include "InteractiveTest/IconLayout.h"

namespace Oru::DevireController::Sample {

class KeysLayout : public IconLayout
{
public:
    const char* GetName() const override { return "Keys"; }
    const Icon* GetIcons(ModuleType type) const override;

    static const Icon _moduleA[20];
    static const Icon _moduleB[14];
    static const Icon _moduleT[18];
};

} // namespace Oru::DevireController::Sample
