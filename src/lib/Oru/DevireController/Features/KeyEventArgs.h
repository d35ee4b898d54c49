// The argument of the key signals: which key and the state it has just taken.
#pragma once

#include "Oru/DevireController/Features/KeyState.h"

#include <QMetaType>

namespace Oru::DevireController::Features {

struct KeyEventArgs
{
    // Index within the key feature; 0 is the first key.
    int key = 0;
    // JustPressed in `pressed`, JustReleased in `released`.
    KeyState state = KeyState::Unknown;
};

} // namespace Oru::DevireController::Features

Q_DECLARE_METATYPE(Oru::DevireController::Features::KeyEventArgs)
