// The interface of the button printer: the keys, buttons and inputs of one module as hand-written JSON.
#pragma once

#include <ostream>
#include <string_view>

namespace Oru::DevireController {

class Module;

namespace Features {
class ButtonsFeature;
}

// A printer keeps its options and the counters of the document it is
// writing: it writes one document at a time. Writers that may run at the
// same time (web-server workers) each use a printer of their own for each
// document. Every operation that takes a stream returns it.
class IButtonPrinter
{
public:
    virtual ~IButtonPrinter() = default;

    // Applies an option text (ButtonPrinterOption::TryParse); never throws.
    virtual bool TryParse(std::string_view text) = 0;
    // ButtonPrinterOption::Set: PreCondition for an unknown name.
    virtual void SetOption(std::string_view name, std::string_view value) = 0;
    virtual void SetDefaultOptions() = 0;
    // Resets the item and attribute counters.
    virtual void Clear() = 0;
    // Clear, then the list head: a "_type" line with the name when the
    // option is on, then "\"items\": [\n".
    virtual std::ostream& BeginList(std::ostream& os, std::string_view name) = 0;
    // "\n]\n".
    virtual std::ostream& EndList(std::ostream& os) = 0;
    // The module's name, dial or lever value and its key list.
    virtual std::ostream& LogInputs(std::ostream& os, const Module& module) = 0;
    // The same with the keys as one letter each.
    virtual std::ostream& LogInputsBrief(std::ostream& os, const Module& module) = 0;
    // The attributes of button `index` that the options choose; nothing when
    // the options' filters exclude it.
    virtual std::ostream& PrintAttributes(std::ostream& os, const Features::ButtonsFeature& buttons,
                                          int index) = 0;
    // The top and bottom icon attributes of an icon button.
    virtual std::ostream& PrintIcons(std::ostream& os, const Features::ButtonsFeature& buttons, int index) = 0;
    // One item, when the filters let the button through.
    virtual std::ostream& Log(std::ostream& os, const Features::ButtonsFeature& buttons, int index) = 0;
    // Every key's item, from key 0 up.
    virtual std::ostream& Log(std::ostream& os, const Features::ButtonsFeature& buttons) = 0;
};

} // namespace Oru::DevireController
