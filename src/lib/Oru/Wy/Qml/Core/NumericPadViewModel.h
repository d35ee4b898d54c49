// The view model behind the on-screen numeric pad: its keys become key presses of the focused item.
#pragma once

#include "Oru/Wy/Qml/Core/INumericPadViewModel.h"
#include "Oru/Wy/Qml/Core/IVirtualKeyboard.h"

namespace Oru::Wy::Qml::Core {

// Main thread only.
class NumericPadViewModel : public INumericPadViewModel, public IVirtualKeyboard
{
    Q_OBJECT

public:
    NumericPadViewModel();

    // Sends a key press (no release) of the Qt key code to the application's focus object,
    // when there is one, then emits KeyPressed with the key's portable text.
    Q_INVOKABLE void onKeyPressed(int key);

    void OnKeyPressed(int key) override;
};

} // namespace Oru::Wy::Qml::Core
