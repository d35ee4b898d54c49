// The plain LED feature's storage, marks and write.
#include "Oru/DevireController/Features/LedsFeature.h"

#include "Oru/DevireController/Communication/ICommunicationProtocol.h"
#include "Oru/Wy/Core/Exception.h"

namespace Oru::DevireController::Features {

namespace {
constexpr ColorRgb Black{0, 0, 0};

// Tests against the array size, whereas Set tests against the LEDs in use. With 3 LEDs in 8
// entries, index 5 reads a stored entry that Set never changes, and index 8 gets the black
// fallback.
bool InArray(int led, const std::vector<ColorRgb>& colors)
{
    return led >= 0 && static_cast<std::size_t>(led) < colors.size();
}
} // namespace

LedsFeature::LedsFeature(const SystemPalette& palette, int count, int arraySize)
    : ILedsFeature(palette), _count(count), _arraySize(arraySize)
{
    PRECONDITION(count <= arraySize);
    _colors.assign(static_cast<std::size_t>(arraySize), Black);
    _alternateColors.assign(static_cast<std::size_t>(arraySize), Black);
}

ColorRgb LedsFeature::GetColor(int led) const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    return InArray(led, _colors) ? _colors[static_cast<std::size_t>(led)] : Black;
}

ColorRgb LedsFeature::GetAlternateColor(int led) const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    return InArray(led, _alternateColors) ? _alternateColors[static_cast<std::size_t>(led)] : Black;
}

void LedsFeature::Set(int led, ColorRgb color, ColorRgb alternateColor)
{
    if (led < 0 || led >= _count)
        return;
    {
        Oru::Wy::Core::MutexLock lock(_mutex);
        const auto index = static_cast<std::size_t>(led);
        // Both colours must match for the call to be dropped; an unchanged pair leaves the mark
        // alone and causes no needless write.
        if (_colors[index] == color && _alternateColors[index] == alternateColor)
            return;
        _colors[index] = color;
        _alternateColors[index] = alternateColor;
    }
    // Marked after the colours are stored, so that a thread seeing this mark finds the new
    // colours.
    _dirty.store(true);
}

void LedsFeature::ShowAlternateColors(bool show)
{
    if (show == _showingAlternate.load())
        return;
    bool differs = false;
    {
        Oru::Wy::Core::MutexLock lock(_mutex);
        // Compares the whole arrays: if every LED has equal normal and alternate colours,
        // switching between the sets shows nothing new.
        differs = _colors != _alternateColors;
    }
    // Stored before the selection, so a reader that sees the new selection also finds the result
    // of this comparison.
    _alternateVisible.store(differs);
    _showingAlternate.store(show);
}

void LedsFeature::WriteModified(Communication::ICommunicationProtocol& protocol,
                                std::vector<std::future<void>>& futures)
{
    protocol.NotifyButtonChanged();
    // The deferred lambda runs on the thread that waits for the future, and not at all if nobody
    // waits, which leaves the mark set. It captures this object, so the feature must outlive that
    // wait.
    futures.push_back(std::async(std::launch::deferred, [this] { _dirty.store(false); }));
}

std::vector<ColorRgb> LedsFeature::GetColors() const
{
    // The copy is made under the lock, so the caller can use it while Set goes on changing the
    // originals.
    Oru::Wy::Core::MutexLock lock(_mutex);
    return _colors;
}

std::vector<ColorRgb> LedsFeature::GetAlternateColors() const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    return _alternateColors;
}

} // namespace Oru::DevireController::Features
