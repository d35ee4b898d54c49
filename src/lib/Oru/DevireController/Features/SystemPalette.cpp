// The built-in palettes and the current palette.
#include "Oru/DevireController/Features/SystemPalette.h"

#include "Oru/Wy/Core/Exception.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace Oru::DevireController::Features {

namespace {
// Splits 0xRRGGBB into its bytes: 0xD70032 becomes 215, 0, 50. The narrowing casts keep the low
// eight bits of each shifted value, and bits above the 24th are dropped.
constexpr ColorRgb Rgb(uint32_t value)
{
    return ColorRgb{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}
} // namespace

// Intensities 0 and 1 are the same dim palette; 2 is bright but for the two
// playlist colours, which only 3 lights fully.
const ColorRgb SystemPalette::_palettes[4][ColorCount] = {
    {Rgb(0x000000), Rgb(0x0C0C0C), Rgb(0x0C0000), Rgb(0x000C00), Rgb(0x00000C), Rgb(0x0C0002), Rgb(0x0C000C),
     Rgb(0x000707), Rgb(0x000C04), Rgb(0x050C00), Rgb(0x0C0C00), Rgb(0x0C0200), Rgb(0x0C0C00), Rgb(0x0C000C)},
    {Rgb(0x000000), Rgb(0x0C0C0C), Rgb(0x0C0000), Rgb(0x000C00), Rgb(0x00000C), Rgb(0x0C0002), Rgb(0x0C000C),
     Rgb(0x000707), Rgb(0x000C04), Rgb(0x050C00), Rgb(0x0C0C00), Rgb(0x0C0200), Rgb(0x0C0C00), Rgb(0x0C000C)},
    {Rgb(0x000000), Rgb(0xFFFFFF), Rgb(0xD20000), Rgb(0x00D200), Rgb(0x0000D2), Rgb(0xD70032), Rgb(0xAA00AA),
     Rgb(0x00D2D2), Rgb(0x00CC44), Rgb(0x78FF00), Rgb(0xFFFF00), Rgb(0xFF3200), Rgb(0x0C0C00), Rgb(0x0C000C)},
    {Rgb(0x000000), Rgb(0xFFFFFF), Rgb(0xD20000), Rgb(0x00D200), Rgb(0x0000D2), Rgb(0xD70032), Rgb(0xAA00AA),
     Rgb(0x00D2D2), Rgb(0x00CC44), Rgb(0x78FF00), Rgb(0xFFFF00), Rgb(0xFF3200), Rgb(0xFFFF00), Rgb(0xAA00AA)},
};

SystemPalette& SystemPalette::GetInstance()
{
    // The language makes the initialisation of a local static run once, even when several threads
    // arrive here together.
    static SystemPalette instance;
    return instance;
}

SystemPalette::SystemPalette()
{
    // _intensity starts at -1, so 0 counts as a change here and the dim palette is copied in.
    SetIntensity(0);
}

void SystemPalette::SetIntensity(int value)
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    if (value == _intensity)
        return;
    // The unsigned cast turns a negative value into a huge one, so a single comparison refuses
    // both -1 and 4. It stands before the assignment so that a refused value leaves the state
    // untouched.
    PRECONDITION(static_cast<uint32_t>(value) < sizeof(_palettes) / sizeof(_palettes[0]));
    _intensity = value;
    std::copy(std::begin(_palettes[value]), std::end(_palettes[value]), std::begin(_colors));
}

int SystemPalette::GetIntensity() const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    return _intensity;
}

ColorRgb SystemPalette::operator[](SystemColor color) const
{
    // Any is 14 and equals ColorCount, so what passes both checks is a valid index into _colors.
    PRECONDITION(color < SystemColor::Any);
    PRECONDITION(color >= SystemColor::Black);
    Oru::Wy::Core::MutexLock lock(_mutex);
    return _colors[static_cast<int>(color)];
}

SystemPalette::Entry SystemPalette::operator[](SystemColor color)
{
    PRECONDITION(color < SystemColor::Any);
    PRECONDITION(color >= SystemColor::Black);
    // An Entry is returned instead of a reference, because writing through a plain reference would
    // bypass the lock.
    return Entry(*this, color);
}

SystemPalette::Entry& SystemPalette::Entry::operator=(const ColorRgb& color)
{
    Oru::Wy::Core::MutexLock lock(_palette._mutex);
    // No range check is needed: the Entry constructor is private, and operator[] checks the colour
    // before using it.
    _palette._colors[static_cast<int>(_color)] = color;
    return *this;
}

SystemPalette::Entry::operator ColorRgb() const
{
    // The cast selects the const operator[], which locks and returns a value. Without it the
    // non-const one would return another Entry, whose conversion would end up here again without
    // end.
    return static_cast<const SystemPalette&>(_palette)[_color];
}

int SystemPalette::IndexOf(ColorRgb color) const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    for (int index = 0; index < ColorCount; ++index) {
        // Colours may repeat: at intensity 0 both Yellow (10) and Playlist (12) are 0x0C0C00, and
        // the search returns 10.
        if (_colors[index] == color)
            return index;
    }
    return -1;
}

} // namespace Oru::DevireController::Features
