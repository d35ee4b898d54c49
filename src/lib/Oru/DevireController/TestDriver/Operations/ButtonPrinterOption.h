// The options of the button printer: which attributes a button shows and which buttons are listed.
#pragma once

#include <string_view>
#include <vector>

namespace Oru::DevireController {

// Option texts are items separated by commas, each "name=value" with a name
// of a flag below (or the aliases "state" and "color"; case matters) and a
// value read by ToBool.
struct ButtonPrinterOption
{
    // Items start with "_type": "button"; printer list heads carry "_type".
    bool _type = false;
    // An icon button is listed only while it shows an icon.
    bool enabled = true;
    // Only JustPressed and Hold buttons are listed.
    bool pressed = false;
    // Only Released and JustReleased buttons are listed, unless `pressed`.
    bool released = false;
    bool keyName = true;
    bool keyIndex = false;
    bool keyState = true;
    bool ledColor = true;
    bool iconIndex = true;
    bool iconName = true;

    void SetDefault();
    // False, changing nothing, for a name outside the table.
    bool TrySet(std::string_view name, std::string_view value);
    // True when every item was "name=value" with a known name; the valid
    // items take effect either way. Never throws; no items give true.
    bool TryParse(std::string_view text);
    bool TryParse(const std::vector<std::string_view>& items);
    // PreCondition "Invalid option <name>" for a name outside the table.
    void Set(std::string_view name, std::string_view value);
    // PreCondition "PreCondition pair.size() == 2" for an item that is not
    // one '=' between two pieces, or Set's; the items before stay applied.
    void Parse(std::string_view text);
    void Parse(const std::vector<std::string_view>& items);
};

// False for exactly "0", "false" and "off"; true for every other text.
bool ToBool(std::string_view text);

} // namespace Oru::DevireController
