// The LED printer, and the naming of LED colours in the documents of the web services.
#pragma once

#include "Oru/DevireController/Features/ColorRgb.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/TestDriver/Operations/ILedPrinter.h"

#include <ostream>
#include <string_view>

namespace Oru::DevireController {

namespace Features {
class SystemPalette;
}

// Holds no lock (see ILedPrinter): a printer is a small value, made for each
// document by whoever writes documents on several threads at once.
class LedPrinter : public ILedPrinter
{
public:
    // With `itemType`, each item begins with the line "\"_type\": \"led\",".
    explicit LedPrinter(Features::SystemColor filter = Features::SystemColor::Unknown, bool itemType = false)
        : _filter(filter), _itemType(itemType)
    {
    }

    void Clear() override;
    std::ostream& BeginList(std::ostream& os, std::string_view name) override;
    std::ostream& EndList(std::ostream& os) override;
    Features::SystemColor Filter() const override;
    void SetFilter(Features::SystemColor color) override;
    void ClearFilter() override;
    std::ostream& LogAttributes(std::ostream& os, const Features::ILedsFeature& leds, int index) override;
    std::ostream& Log(std::ostream& os, const Features::ILedsFeature& leds, int index) override;
    std::ostream& Log(std::ostream& os, const Features::ILedsFeature& leds) override;
    std::ostream& Log(std::ostream& os, const Features::ButtonsFeature& buttons) override;

    // ",\n" before every item but the first of the list.
    std::ostream& NextItem(std::ostream& os);

private:
    int _itemCount = 0;
    Features::SystemColor _filter;
    bool _itemType;
};

// "\"color\": \"<colour>\"", then ",\n\"blink\": \"<alternate>\"" when the
// alternate colour differs, both named in the feature's palette.
std::ostream& PrintColor(std::ostream& os, const Features::ILedsFeature& leds, int index);
// "Off" for black, a system colour's name, or '#' and six upper-case
// hexadecimal digits for a value that is no colour of the palette's current
// intensity; of two colours with one value the lower names it.
std::ostream& Print(std::ostream& os, const Features::SystemPalette& palette, Features::ColorRgb rgb);
// The hexadecimal form without a palette.
std::ostream& Print(std::ostream& os, Features::ColorRgb rgb, const Features::SystemPalette* palette);

} // namespace Oru::DevireController
