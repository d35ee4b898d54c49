// The "BigKeys" icon layout: the Keys tables, with both icons of a key toggled together.
#pragma once

#include "InteractiveTest/KeysLayout.h"

namespace Oru::DevireController::Sample {

class BigKeysLayout : public KeysLayout
{
public:
    bool IsBig() const override { return true; }
    const char* GetName() const override { return "BigKeys"; }
};

} // namespace Oru::DevireController::Sample
