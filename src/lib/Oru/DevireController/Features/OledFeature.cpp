// The OLED feature's icons, marks, contrast, full screen and progress.
#include "Oru/DevireController/Features/OledFeature.h"

#include "Oru/DevireController/Features/FeaturesVisitor.h"

namespace Oru::DevireController::Features {

namespace {
// Slot arithmetic is 16-bit, as the slot numbers are.
uint16_t TopSlot(uint16_t button)
{
    // Button 3 gives slot 6, and BottomSlot gives 7. The product is computed as int and cut back
    // to 16 bits, so from button 32768 on the numbers wrap round to slot 0 again.
    return static_cast<uint16_t>(2 * button);
}

uint16_t BottomSlot(uint16_t button)
{
    return static_cast<uint16_t>(2 * button + 1);
}
} // namespace

OledFeature::OledFeature(uint16_t slotCount, uint16_t progressBar)
    : _slotCount(slotCount), _progressBar(progressBar), _icons(slotCount, 0), _alternateIcons(slotCount, 0)
{
}

void OledFeature::Accept(FeaturesVisitor& visitor)
{
    visitor.Visit(*this);
}

void OledFeature::Accept(const ConstFeaturesVisitor& visitor) const
{
    visitor.Visit(*this);
}

uint16_t OledFeature::GetIcon(uint16_t slot) const
{
    // The returned id is copied while the lock is held, so no reference into the vector gets out.
    Oru::Wy::Core::MutexLock lock(_iconsMutex);
    return _icons.at(slot);
}

uint16_t OledFeature::GetAlternateIcon(uint16_t slot) const
{
    Oru::Wy::Core::MutexLock lock(_iconsMutex);
    return _alternateIcons.at(slot);
}

std::vector<uint16_t> OledFeature::GetIcons() const
{
    Oru::Wy::Core::MutexLock lock(_iconsMutex);
    return _icons;
}

std::vector<uint16_t> OledFeature::GetAlternateIcons() const
{
    Oru::Wy::Core::MutexLock lock(_iconsMutex);
    return _alternateIcons;
}

void OledFeature::SetIcon(uint16_t slot, uint16_t icon, uint16_t alternateIcon)
{
    if (slot >= _slotCount)
        return;
    {
        Oru::Wy::Core::MutexLock lock(_iconsMutex);
        // Both ids must match for the call to count as no change; a new alternate id alone still
        // stores and marks.
        if (_icons[slot] == icon && _alternateIcons[slot] == alternateIcon)
            return;
        _icons[slot] = icon;
        _alternateIcons[slot] = alternateIcon;
    }
    // Marked only after the ids are stored: were it marked first, a write pass could clear the
    // mark, send the old ids and leave the new ones unsent.
    SetDirty(true);
}

void OledFeature::SetTopIcon(uint16_t button, uint16_t icon, uint16_t alternateIcon)
{
    SetIcon(TopSlot(button), icon, alternateIcon);
}

void OledFeature::SetBottomIcon(uint16_t button, uint16_t icon, uint16_t alternateIcon)
{
    SetIcon(BottomSlot(button), icon, alternateIcon);
}

uint16_t OledFeature::GetTopIcon(uint16_t button) const
{
    return GetIcon(TopSlot(button));
}

uint16_t OledFeature::GetBottomIcon(uint16_t button) const
{
    return GetIcon(BottomSlot(button));
}

void OledFeature::ToggleIcon(uint16_t slot)
{
    {
        // One lock for the read and the write, so that a concurrent change
        // of the slot is not overwritten with a toggled older id.
        Oru::Wy::Core::MutexLock lock(_iconsMutex);
        uint16_t& icon = _icons.at(slot);
        // Both vectors have _slotCount entries, so a bad slot throws at the first lookup, before
        // either id changes.
        uint16_t& alternateIcon = _alternateIcons.at(slot);
        // Flipping bit 0 pairs an even id with the odd one above it: 6 becomes 7, and the next
        // toggle makes it 6 again.
        icon = static_cast<uint16_t>(icon ^ 1u);
        alternateIcon = static_cast<uint16_t>(alternateIcon ^ 1u);
    }
    SetDirty(true);
}

void OledFeature::ToggleTopIcon(uint16_t button)
{
    ToggleIcon(TopSlot(button));
}

void OledFeature::ToggleBottomIcon(uint16_t button)
{
    ToggleIcon(BottomSlot(button));
}

void OledFeature::ShowAlternateIcons(bool show)
{
    if (show == _showingAlternateIcons.load())
        return;
    _showingAlternateIcons.store(show);
    bool differ = false;
    {
        Oru::Wy::Core::MutexLock lock(_iconsMutex);
        differ = _icons != _alternateIcons;
    }
    // With equal sets the display already shows the right ids, so only the selection is stored.
    // The switch has its own mark, which leaves _dirty to mean changed icons or screen.
    if (differ)
        _alternateSwitchPending.store(true);
}

void OledFeature::SetContrast(uint8_t contrast)
{
    // The exchange stores and yields the previous value in one step, so of two threads setting the
    // same new contrast only one sees a change.
    if (_contrast.exchange(contrast) != contrast)
        _contrastDirty.store(true);
}

void OledFeature::ShowFullscreen(uint8_t screen)
{
    if (_screen.exchange(screen) != screen)
        SetDirty(true);
}

void OledFeature::HideFullscreen()
{
    if (_screen.exchange(NoScreen) == NoScreen)
        return;
    SetDirty(true);
    // Without a progress bar SetProgressDirty stores false, whatever it is passed.
    SetProgressDirty(true);
}

} // namespace Oru::DevireController::Features
