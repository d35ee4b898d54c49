// The colour tests, the description and the bulk setters shared by every LED feature.
#include "Oru/DevireController/Features/ILedsFeature.h"

#include "Oru/DevireController/Features/FeaturesVisitor.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/Wy/Core/Exception.h"

#include <sstream>

namespace Oru::DevireController::Features {

ILedsFeature::ILedsFeature(const SystemPalette& palette) : _palette(palette) {}

void ILedsFeature::Accept(FeaturesVisitor& visitor)
{
    visitor.Visit(*this);
}

void ILedsFeature::Accept(const ConstFeaturesVisitor& visitor) const
{
    visitor.Visit(*this);
}

// Compares exact colour values, so black paired with red counts as blinking even though one of the
// two is dark.
bool ILedsFeature::IsBlinking(int led) const
{
    return GetColor(led) != GetAlternateColor(led);
}

// The two special values are handled first because they have no palette entry to look up, and the
// precondition then rejects whatever else is not below Any.
bool ILedsFeature::Is(int led, SystemColor color) const
{
    if (color == SystemColor::Blinking)
        return IsBlinking(led);
    // This does not recurse endlessly: IsOff asks for Black, which takes the palette path below.
    // An LED with black and red is not off, so it counts as lit.
    if (color == SystemColor::Any)
        return !IsOff(led);
    PRECONDITION(color < SystemColor::Any);
    const ColorRgb value = SystemPalette::GetInstance()[color];
    return GetColor(led) == value && GetAlternateColor(led) == value;
}

bool ILedsFeature::IsOff(int led) const
{
    return Is(led, SystemColor::Black);
}

// Black is tested before the general case so that it reads "Off" instead of its palette name. An
// index that is neither Black nor positive falls through to the hexadecimal form.
std::string ILedsFeature::ToString(int led) const
{
    const ColorRgb color = GetColor(led);
    const int index = _palette.IndexOf(color);
    if (index == static_cast<int>(SystemColor::Black))
        return "Off";
    if (index > 0)
        return SystemColorHelper::ToString(static_cast<SystemColor>(index));
    std::ostringstream text;
    text << '#';
    color.LogHexUpper(text);
    return text.str();
}

// Passing the same colour twice also ends any blinking.
void ILedsFeature::SetAll(ColorRgb color)
{
    const int count = GetCount();
    for (int led = 0; led < count; ++led)
        Set(led, color, color);
}

void ILedsFeature::SetAll(ColorRgb color, ColorRgb alternateColor)
{
    const int count = GetCount();
    for (int led = 0; led < count; ++led)
        Set(led, color, alternateColor);
}

void ILedsFeature::SetAll(SystemColor color)
{
    // The palette's lookup throws PreCondition for a value that is no palette colour.
    SetAll(_palette[color]);
}

void ILedsFeature::SetAll(SystemColor color, SystemColor alternateColor)
{
    // Both lookups come before the first Set, so a bad second colour cannot leave some LEDs
    // already changed.
    const ColorRgb first = _palette[color];
    const ColorRgb second = _palette[alternateColor];
    SetAll(first, second);
}

} // namespace Oru::DevireController::Features
