// The icon operations of the icon buttons, passed to the OLED feature.
#include "Oru/DevireController/Features/IconButtonsFeature.h"

#include "Oru/DevireController/Features/FeaturesVisitor.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"

namespace Oru::DevireController::Features {

// The OLED feature is shared, not copied, and must not be null: every icon operation below
// dereferences it without a check.
IconButtonsFeature::IconButtonsFeature(const std::shared_ptr<KeysFeature>& keys,
                                       const std::shared_ptr<ILedsFeature>& leds,
                                       const std::shared_ptr<OledFeature>& oled)
    : ButtonsFeature(keys, leds), _oled(oled)
{
}

void IconButtonsFeature::Accept(FeaturesVisitor& visitor)
{
    visitor.Visit(*this);
    // The cast selects the visitor's overload for plain buttons; without it the icon-button
    // overload would run a second time.
    visitor.Visit(static_cast<ButtonsFeature&>(*this));
}

void IconButtonsFeature::Accept(const ConstFeaturesVisitor& visitor) const
{
    visitor.Visit(*this);
    visitor.Visit(static_cast<const ButtonsFeature&>(*this));
}

// With 32 keys and 16 slots there are 8 icon buttons, so the result is 24 and the icon buttons are
// keys 24 to 31. The count comes from a virtual call, so a subclass that overrides it moves this
// start as well.
int IconButtonsFeature::GetFirstIconButton() const
{
    return GetKeys()->GetCount() - GetIconButtonCount();
}

uint16_t IconButtonsFeature::GetIconButtonCount() const
{
    // The division rounds down: 17 slots would still give 8 buttons.
    return static_cast<uint16_t>(_oled->GetSlotCount() / 2);
}

// Slot and button numbers go on unchanged in this and the following methods. Nothing here checks
// their range or offsets them by GetFirstIconButton.
void IconButtonsFeature::SetIcon(uint16_t slot, uint16_t icon, uint16_t alternateIcon)
{
    _oled->SetIcon(slot, icon, alternateIcon);
}

uint16_t IconButtonsFeature::GetIcon(uint16_t slot) const
{
    return _oled->GetIcon(slot);
}

void IconButtonsFeature::SetBottomIcon(uint16_t button, uint16_t icon, uint16_t alternateIcon)
{
    _oled->SetBottomIcon(button, icon, alternateIcon);
}

uint16_t IconButtonsFeature::GetBottomIcon(uint16_t button) const
{
    return _oled->GetBottomIcon(button);
}

void IconButtonsFeature::SetTopIcon(uint16_t button, uint16_t icon, uint16_t alternateIcon)
{
    _oled->SetTopIcon(button, icon, alternateIcon);
}

uint16_t IconButtonsFeature::GetTopIcon(uint16_t button) const
{
    return _oled->GetTopIcon(button);
}

void IconButtonsFeature::ToggleIcon(uint16_t slot)
{
    _oled->ToggleIcon(slot);
}

void IconButtonsFeature::ToggleTopIcon(uint16_t button)
{
    _oled->ToggleTopIcon(button);
}

void IconButtonsFeature::ToggleBottomIcon(uint16_t button)
{
    _oled->ToggleBottomIcon(button);
}

} // namespace Oru::DevireController::Features
