// The button printer: keys, buttons, LEDs, icons, lever and dial of one module as hand-written JSON.
#pragma once

#include "Oru/DevireController/TestDriver/Operations/ButtonPrinterOption.h"
#include "Oru/DevireController/TestDriver/Operations/IButtonPrinter.h"

#include <string_view>

namespace Oru::DevireController {

namespace Features {
class KeysFeature;
}

// Holds no lock (see IButtonPrinter): a printer is a small value, made (or
// copied from a configured one) for each document by whoever writes
// documents on several threads at once. Starts with the default options.
class ButtonPrinter : public IButtonPrinter
{
public:
    bool TryParse(std::string_view text) override;
    void SetOption(std::string_view name, std::string_view value) override;
    void SetDefaultOptions() override;
    void Clear() override;
    std::ostream& BeginList(std::ostream& os, std::string_view name) override;
    std::ostream& EndList(std::ostream& os) override;
    std::ostream& LogInputs(std::ostream& os, const Module& module) override;
    std::ostream& LogInputsBrief(std::ostream& os, const Module& module) override;
    std::ostream& PrintAttributes(std::ostream& os, const Features::ButtonsFeature& buttons, int index) override;
    std::ostream& PrintIcons(std::ostream& os, const Features::ButtonsFeature& buttons, int index) override;
    std::ostream& Log(std::ostream& os, const Features::ButtonsFeature& buttons, int index) override;
    std::ostream& Log(std::ostream& os, const Features::ButtonsFeature& buttons) override;

    // ",\n" before every item but the first of the list; starts the item's attributes.
    std::ostream& NextItem(std::ostream& os);
    // ",\n" before every attribute but the first of the item.
    std::ostream& NextAttribute(std::ostream& os);
    // The "name", "index" and "state" attributes that the options choose.
    std::ostream& LogKey(std::ostream& os, const Features::KeysFeature& keys, int index);
    // The list "keys" with one item per key.
    std::ostream& LogKeys(std::ostream& os, const Features::KeysFeature& keys);
    // "\"keys\": \"<one letter per key>\"".
    std::ostream& LogKeysBrief(std::ostream& os, const Features::KeysFeature& keys);
    // "<name>Index" and "<name>" attributes of an icon; nothing for icons 0
    // and 100, which mean no icon.
    std::ostream& PrintIcon(std::ostream& os, std::string_view name, unsigned short icon);
    // Whether the options let button `index` be written.
    bool MatchFilter(const Features::ButtonsFeature& buttons, int index) const;
    // The dial value (and "brake" while braking), without a separator after
    // it, and the lever position followed by ",\n".
    std::ostream& LogLeverDial(std::ostream& os, const Module& module);

private:
    // The module's name and what LogLeverDial writes, inside the opening brace.
    std::ostream& BeginInputs(std::ostream& os, const Module& module);

    int _itemCount = 0;
    int _attributeCount = 0;
    ButtonPrinterOption _options;
};

} // namespace Oru::DevireController
