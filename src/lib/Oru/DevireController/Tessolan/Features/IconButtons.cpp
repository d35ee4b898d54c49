// Key-to-slot mapping of the icon buttons.
#include "Oru/DevireController/Tessolan/Features/IconButtons.h"

#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Tessolan/Features/IconIndex.h"

namespace Oru::DevireController::Tessolan::Features {

namespace {
// Both the number of master keys and the key number of the first icon button.
constexpr uint16_t MasterKeys = 5;
} // namespace

IconButtons::IconButtons(ModuleType type, const std::shared_ptr<KeysFeature>& keys,
                         const std::shared_ptr<ILedsFeature>& leds, const std::shared_ptr<OledFeature>& oled)
    : IconButtonsFeature(keys, leds, oled), _type(type)
{
}

bool IconButtons::IsMaster(uint16_t key) const
{
    return key < MasterKeys && _type != ModuleType::C_TBar;
}

uint16_t IconButtons::MapIconLocation(uint16_t key) const
{
    // On type A, key 7 becomes button 2; on type C it stays 7. Master key 3 would give 3 - 5 = -2,
    // which the cast turns into 65534.
    const uint16_t button = _type == ModuleType::C_TBar ? key : static_cast<uint16_t>(key - MasterKeys);
    return static_cast<uint16_t>(GetIconIndexForKey(_type, button));
}

uint16_t IconButtons::GetIconButtonCount() const
{
    // Types other than C need at least five keys here, as a smaller count would wrap in the
    // unsigned result; 15 keys give 10 icon buttons.
    const int count = GetKeys()->GetCount();
    return static_cast<uint16_t>(_type == ModuleType::C_TBar ? count : count - MasterKeys);
}

void IconButtons::SetIcon(uint16_t key, uint16_t icon, uint16_t alternateIcon)
{
    // The master check comes first because the mapping fails for such a key. The base class is
    // given a slot, not a key, so the call must stay qualified: a plain SetIcon would come back
    // here and map the slot a second time.
    if (!IsMaster(key))
        IconButtonsFeature::SetIcon(MapIconLocation(key), icon, alternateIcon);
}

uint16_t IconButtons::GetIcon(uint16_t key) const
{
    // No check here: callers ask IsMaster first, since there is no slot to read for a master key.
    return IconButtonsFeature::GetIcon(MapIconLocation(key));
}

void IconButtons::SetBottomIcon(uint16_t key, uint16_t icon, uint16_t alternateIcon)
{
    if (!IsMaster(key))
        IconButtonsFeature::SetBottomIcon(MapIconLocation(key), icon, alternateIcon);
}

uint16_t IconButtons::GetBottomIcon(uint16_t key) const
{
    return IconButtonsFeature::GetBottomIcon(MapIconLocation(key));
}

void IconButtons::SetTopIcon(uint16_t key, uint16_t icon, uint16_t alternateIcon)
{
    if (!IsMaster(key))
        IconButtonsFeature::SetTopIcon(MapIconLocation(key), icon, alternateIcon);
}

uint16_t IconButtons::GetTopIcon(uint16_t key) const
{
    return IconButtonsFeature::GetTopIcon(MapIconLocation(key));
}

void IconButtons::ToggleIcon(uint16_t key)
{
    // The toggles follow the setters: a master key returns quietly, so a caller may run over all
    // keys of the module without sorting them out.
    if (!IsMaster(key))
        IconButtonsFeature::ToggleIcon(MapIconLocation(key));
}

void IconButtons::ToggleTopIcon(uint16_t key)
{
    if (!IsMaster(key))
        IconButtonsFeature::ToggleTopIcon(MapIconLocation(key));
}

void IconButtons::ToggleBottomIcon(uint16_t key)
{
    if (!IsMaster(key))
        IconButtonsFeature::ToggleBottomIcon(MapIconLocation(key));
}

} // namespace Oru::DevireController::Tessolan::Features
