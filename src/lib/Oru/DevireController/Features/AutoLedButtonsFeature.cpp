// Lighting the LED of a pressed or released key.
#include "Oru/DevireController/Features/AutoLedButtonsFeature.h"

#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"

namespace Oru::DevireController::Features {

// Subscribes to the pressed and released signals of the keys and answers both by setting the LED
// of the same number to the palette's white.
AutoLedButtonsFeature::AutoLedButtonsFeature(const std::shared_ptr<KeysFeature>& keys,
                                             const std::shared_ptr<ILedsFeature>& leds)
    : ButtonsFeature(keys, leds)
{
    connect(GetKeys().get(), &KeysFeature::pressed, this, &AutoLedButtonsFeature::OnPressed);
    connect(GetKeys().get(), &KeysFeature::released, this, &AutoLedButtonsFeature::OnReleased);
}

void AutoLedButtonsFeature::OnPressed(const KeyEventArgs& args)
{
    LightWhite(args.key);
}

void AutoLedButtonsFeature::OnReleased(const KeyEventArgs& args)
{
    // The same action as for a press, so letting go of a key does not turn its LED off.
    LightWhite(args.key);
}

void AutoLedButtonsFeature::LightWhite(int key)
{
    // The palette is read on each event rather than kept from construction, so a later intensity
    // change shows at the next press or release, while LEDs already set are not touched here.
    ILedsFeature& leds = *GetLeds();
    // Taken at the palette's intensity of the moment.
    const ColorRgb white = leds.GetPalette()[SystemColor::White];
    leds.Set(key, white, white);
}

} // namespace Oru::DevireController::Features
