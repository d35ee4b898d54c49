// The button feature that lights a key's LED white when the key is pressed or released.
#pragma once

#include "Oru/DevireController/Features/ButtonsFeature.h"

namespace Oru::DevireController::Features {

// Programs may make one; the system does not. A release leaves the LED white
// too, not off. The LED change is written with the module's next write pass.
class AutoLedButtonsFeature : public ButtonsFeature
{
    Q_OBJECT

public:
    AutoLedButtonsFeature(const std::shared_ptr<KeysFeature>& keys, const std::shared_ptr<ILedsFeature>& leds);

public slots:
    // Both set the event's LED to the White of the LED feature's palette, as
    // colour and alternate colour.
    // Threads: main.
    void OnPressed(const KeyEventArgs& args);
    // Threads: main.
    void OnReleased(const KeyEventArgs& args);

private:
    void LightWhite(int key);
};

} // namespace Oru::DevireController::Features
