// Forwarding the key feature's signals.
#include "Oru/DevireController/Features/ButtonsFeature.h"

#include "Oru/DevireController/Features/FeaturesVisitor.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/Wy/Core/Exception.h"

namespace Oru::DevireController::Features {

// Chains the key feature's signals straight to its own, so a key event passes through without a
// slot here, and hands itself to visitors.
ButtonsFeature::ButtonsFeature(const std::shared_ptr<KeysFeature>& keys, const std::shared_ptr<ILedsFeature>& leds)
    : _keys(keys), _leds(leds)
{
    // Checked before the connections dereference the keys; empty LEDs pass unchecked.
    PRECONDITION((bool)_keys);
    connect(_keys.get(), &KeysFeature::pressed, this, &ButtonsFeature::pressed);
    connect(_keys.get(), &KeysFeature::released, this, &ButtonsFeature::released);
}

void ButtonsFeature::Accept(FeaturesVisitor& visitor)
{
    // A subclass without its own Accept, such as AutoLedButtonsFeature, arrives as a
    // ButtonsFeature.
    visitor.Visit(*this);
}

void ButtonsFeature::Accept(const ConstFeaturesVisitor& visitor) const
{
    visitor.Visit(*this);
}

} // namespace Oru::DevireController::Features
