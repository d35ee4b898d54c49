// Setting the button printer's options by name and from option texts.
#include "Oru/DevireController/TestDriver/Operations/ButtonPrinterOption.h"

#include "Oru/DevireController/Web/Split.h"
#include "Oru/Wy/Core/Exception.h"

#include <string>

namespace Oru::DevireController {

namespace {

// The flag that `name` sets, or null.
bool* Flag(ButtonPrinterOption& options, std::string_view name)
{
    if (name == "_type")
        return &options._type;
    if (name == "enabled")
        return &options.enabled;
    if (name == "pressed")
        return &options.pressed;
    if (name == "released")
        return &options.released;
    if (name == "keyName")
        return &options.keyName;
    if (name == "keyIndex")
        return &options.keyIndex;
    if (name == "keyState" || name == "state")
        return &options.keyState;
    if (name == "ledColor" || name == "color")
        return &options.ledColor;
    if (name == "iconIndex")
        return &options.iconIndex;
    if (name == "iconName")
        return &options.iconName;
    return nullptr;
}

} // namespace

// The defaults come from the member initializers, so a new flag needs no line here, but it needs
// one in Flag to be settable by name.
void ButtonPrinterOption::SetDefault()
{
    *this = ButtonPrinterOption();
}

bool ButtonPrinterOption::TrySet(std::string_view name, std::string_view value)
{
    // The name is looked up before the value is read, so an unknown name changes nothing.
    bool* flag = Flag(*this, name);
    if (flag == nullptr)
        return false;
    *flag = ToBool(value);
    return true;
}

bool ButtonPrinterOption::TryParse(std::string_view text)
{
    return TryParse(Communication::Split(text, ','));
}

bool ButtonPrinterOption::TryParse(const std::vector<std::string_view>& items)
{
    bool all = true;
    for (const std::string_view item : items) {
        const std::vector<std::string_view> pair = Communication::Split(item, '=');
        // A bad item is noted and the loop goes on: "pressed=1,foo=1,state=0" sets `pressed`,
        // clears `keyState` and returns false. An item such as "a=b=c" splits into three pieces
        // and counts as bad.
        if (pair.size() != 2 || !TrySet(pair[0], pair[1]))
            all = false;
    }
    return all;
}

void ButtonPrinterOption::Set(std::string_view name, std::string_view value)
{
    if (!TrySet(name, value))
        throw Oru::Wy::Core::Exception::PreCondition(ORU_SOURCE_INFO, "Invalid option " + std::string(name));
}

void ButtonPrinterOption::Parse(std::string_view text)
{
    Parse(Communication::Split(text, ','));
}

// Unlike TryParse this stops at the first bad item: "pressed=1,foo=1,state=0" sets `pressed`,
// throws at "foo" and never reaches "state".
void ButtonPrinterOption::Parse(const std::vector<std::string_view>& items)
{
    for (const std::string_view item : items) {
        const std::vector<std::string_view> pair = Communication::Split(item, '=');
        PRECONDITION(pair.size() == 2);
        Set(pair[0], pair[1]);
    }
}

// The comparison is exact, so "False", "no" and an empty text all switch a flag on.
bool ToBool(std::string_view text)
{
    return text != "0" && text != "false" && text != "off";
}

} // namespace Oru::DevireController
