// The LED printer's list and items, and the colour texts.
#include "Oru/DevireController/TestDriver/Operations/LedPrinter.h"

#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/DevireController/TestDriver/Operations/KeyNames.h"
#include "Oru/DevireController/Web/JsonEscape.h"

namespace Oru::DevireController {

using Communication::WriteJsonEscaped;
using Features::ColorRgb;
using Features::SystemColor;

// Writes LED colours as pieces of JSON. BeginList writes the type and opens the array, the Log
// overloads add the LEDs that pass the filter, and EndList closes the array; the braces around the
// list are left to the caller. The item counter runs on between Log calls, so the LEDs of several
// modules can share one list, and BeginList resets it for the next. The functions at the end name
// a colour through a palette or fall back to hexadecimal.
void LedPrinter::Clear()
{
    _itemCount = 0;
}

std::ostream& LedPrinter::BeginList(std::ostream& os, std::string_view name)
{
    Clear();
    os << "\"_type\": \"";
    WriteJsonEscaped(os, name);
    return os << "\",\n\"items\": [\n";
}

std::ostream& LedPrinter::EndList(std::ostream& os)
{
    return os << "]\n";
}

SystemColor LedPrinter::Filter() const
{
    return _filter;
}

void LedPrinter::SetFilter(SystemColor color)
{
    _filter = color;
}

void LedPrinter::ClearFilter()
{
    _filter = SystemColor::Unknown;
}

std::ostream& LedPrinter::NextItem(std::ostream& os)
{
    if (_itemCount != 0)
        os << ",\n";
    ++_itemCount;
    return os;
}

std::ostream& LedPrinter::LogAttributes(std::ostream& os, const Features::ILedsFeature& leds, int index)
{
    os << "\"id\": \"";
    WriteJsonEscaped(os, GetKeyName(leds, index));
    os << "\",\n";
    return PrintColor(os, leds, index);
}

std::ostream& LedPrinter::Log(std::ostream& os, const Features::ILedsFeature& leds, int index)
{
    // Unknown stands for no filter. A rejected LED returns before NextItem and is not counted: if
    // only the third of three LEDs passes, it is written without a comma in front.
    if (_filter != SystemColor::Unknown && !leds.Is(index, _filter))
        return os;
    NextItem(os);
    os << "{\n";
    if (_itemType)
        os << "\"_type\": \"led\",\n";
    LogAttributes(os, leds, index);
    return os << '}';
}

std::ostream& LedPrinter::Log(std::ostream& os, const Features::ILedsFeature& leds)
{
    const int count = leds.GetCount();
    for (int index = 0; index < count; ++index)
        Log(os, leds, index);
    return os << '\n';
}

std::ostream& LedPrinter::Log(std::ostream& os, const Features::ButtonsFeature& buttons)
{
    return Log(os, *buttons.GetLeds());
}

std::ostream& PrintColor(std::ostream& os, const Features::ILedsFeature& leds, int index)
{
    const ColorRgb color = leds.GetColor(index);
    const ColorRgb alternate = leds.GetAlternateColor(index);
    os << "\"color\": \"";
    Print(os, leds.GetPalette(), color) << '"';
    // Equal colours mean a steady light, so a missing "blink" tells the reader that the LED does
    // not blink.
    if (alternate != color) {
        os << ",\n\"blink\": \"";
        Print(os, leds.GetPalette(), alternate) << '"';
    }
    return os;
}

std::ostream& Print(std::ostream& os, const Features::SystemPalette& palette, ColorRgb rgb)
{
    const int index = palette.IndexOf(rgb);
    if (index == static_cast<int>(SystemColor::Black))
        return os << "Off";
    // Black has been handled above. Any other index outside this range means that the palette gave
    // no name, and the value is written as digits.
    if (index >= 1 && index <= static_cast<int>(SystemColor::Unknown))
        return os << Features::SystemColorHelper::ToString(static_cast<SystemColor>(index));
    os << '#';
    return rgb.LogHexUpper(os);
}

std::ostream& Print(std::ostream& os, ColorRgb rgb, const Features::SystemPalette* palette)
{
    // The palette decides the form of the text: black is "Off" with one and "#000000" without.
    if (palette != nullptr)
        return Print(os, *palette, rgb);
    os << '#';
    return rgb.LogHexUpper(os);
}

} // namespace Oru::DevireController
