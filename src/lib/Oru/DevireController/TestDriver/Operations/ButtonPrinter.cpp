// The button printer's lists, items and attributes, and its filter.
#include "Oru/DevireController/TestDriver/Operations/ButtonPrinter.h"

#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/IconNames.h"
#include "Oru/DevireController/TestDriver/Operations/KeyNames.h"
#include "Oru/DevireController/TestDriver/Operations/LedPrinter.h"
#include "Oru/DevireController/Web/JsonEscape.h"

namespace Oru::DevireController {

using Communication::WriteJsonEscaped;
using Features::ButtonsFeature;
using Features::IconButtonsFeature;
using Features::KeysFeature;
using Features::KeyState;

namespace {

// The cast turns a negative index into a huge one, so at() throws for it just as it does for an
// index past the last key.
KeyState StateOf(const KeysFeature& keys, int index)
{
    return keys.GetStates().at(static_cast<std::size_t>(index));
}

// Icons 0 (the empty icon) and 100 mean that no icon is shown.
bool IsNoIcon(unsigned short icon)
{
    return icon == 0 || icon == 100;
}

} // namespace

bool ButtonPrinter::TryParse(std::string_view text)
{
    return _options.TryParse(text);
}

void ButtonPrinter::SetOption(std::string_view name, std::string_view value)
{
    _options.Set(name, value);
}

void ButtonPrinter::SetDefaultOptions()
{
    _options.SetDefault();
}

// Resets the separator counters only; the options stay as configured.
void ButtonPrinter::Clear()
{
    _itemCount = 0;
    _attributeCount = 0;
}

// Separators come before items, not after them, so nobody has to know which item is the last. The
// item count runs on across calls, which lets several Log calls fill one list.
std::ostream& ButtonPrinter::NextItem(std::ostream& os)
{
    if (_itemCount != 0)
        os << ",\n";
    ++_itemCount;
    // Without this reset the first attribute of the new item would get a comma right after its
    // opening brace.
    _attributeCount = 0;
    return os;
}

// Call it only when an attribute is certain to follow, since the comma is written and counted at
// once.
std::ostream& ButtonPrinter::NextAttribute(std::ostream& os)
{
    if (_attributeCount != 0)
        os << ",\n";
    ++_attributeCount;
    return os;
}

// Writes no opening brace, and EndList no closing one; the caller supplies both. The "_type"
// member carries its own comma because "items" always follows it, so it bypasses NextAttribute.
std::ostream& ButtonPrinter::BeginList(std::ostream& os, std::string_view name)
{
    Clear();
    if (_options._type) {
        os << "\"_type\": \"";
        WriteJsonEscaped(os, name);
        os << "\",\n";
    }
    return os << "\"items\": [\n";
}

std::ostream& ButtonPrinter::EndList(std::ostream& os)
{
    return os << "\n]\n";
}

std::ostream& ButtonPrinter::LogKey(std::ostream& os, const KeysFeature& keys, int index)
{
    if (_options.keyName) {
        NextAttribute(os) << "\"name\": \"";
        WriteJsonEscaped(os, GetKeyName(keys, index)) << '"';
    }
    if (_options.keyIndex)
        NextAttribute(os) << "\"index\": " << index;
    if (_options.keyState) {
        unsigned int state = static_cast<unsigned int>(StateOf(keys, index));
        // A value above JustReleased is turned into Unknown before the name lookup, so GetString
        // gets no number beyond the last state tested for here.
        if (state > static_cast<unsigned int>(KeyState::JustReleased))
            state = static_cast<unsigned int>(KeyState::Unknown);
        NextAttribute(os) << "\"state\": \"" << Features::KeyStateHelper::GetString(state) << '"';
    }
    return os;
}

// MatchFilter is not consulted, so `pressed` and `released` have no effect here: each key gets an
// item, which is an empty object when the name, index and state options are all off.
std::ostream& ButtonPrinter::LogKeys(std::ostream& os, const KeysFeature& keys)
{
    BeginList(os, "keys");
    const int count = keys.GetCount();
    for (int index = 0; index < count; ++index) {
        NextItem(os) << "{\n";
        LogKey(os, keys, index) << '}';
    }
    return EndList(os);
}

std::ostream& ButtonPrinter::LogKeysBrief(std::ostream& os, const KeysFeature& keys)
{
    return os << "\"keys\": \"" << keys.GetStatesAsString() << '"';
}

std::ostream& ButtonPrinter::PrintIcon(std::ostream& os, std::string_view name, unsigned short icon)
{
    // Returning before NextAttribute keeps a hidden icon from leaving a stray comma. For a shown
    // icon 7 under the name "top", the output is "topIndex": 7 and then "top" with the icon's
    // name, each under its own option.
    if (IsNoIcon(icon))
        return os;
    if (_options.iconIndex) {
        NextAttribute(os) << '"';
        WriteJsonEscaped(os, name) << "Index\": " << icon;
    }
    if (_options.iconName) {
        NextAttribute(os) << '"';
        WriteJsonEscaped(os, name) << "\": \"";
        WriteJsonEscaped(os, GetIconName(icon)) << '"';
    }
    return os;
}

// Keys below the first icon button have no icons and write nothing. From there on the getters take
// the key index itself, not an offset from the first icon button.
std::ostream& ButtonPrinter::PrintIcons(std::ostream& os, const ButtonsFeature& buttons, int index)
{
    const auto* icons = dynamic_cast<const IconButtonsFeature*>(&buttons);
    if (icons == nullptr || index < icons->GetFirstIconButton())
        return os;
    const auto button = static_cast<uint16_t>(index);
    PrintIcon(os, "top", icons->GetTopIcon(button));
    return PrintIcon(os, "bottom", icons->GetBottomIcon(button));
}

bool ButtonPrinter::MatchFilter(const ButtonsFeature& buttons, int index) const
{
    const ButtonPrinterOption& o = _options;
    // With none of these chosen a button would have nothing to show, so it is not listed. `_type`
    // does not count: on its own it lists no buttons.
    if (!o.keyIndex && !o.keyName && !o.keyState && !o.iconIndex && !o.iconName && !o.ledColor)
        return false;
    if (o.pressed || o.released) {
        const KeyState state = StateOf(*buttons.GetKeys(), index);
        // `pressed` is tested first and `released` only in its absence, so setting both lists the
        // pressed buttons.
        if (o.pressed) {
            if (state != KeyState::JustPressed && state != KeyState::Hold)
                return false;
        } else if (state != KeyState::Released && state != KeyState::JustReleased) {
            return false;
        }
    }
    const auto* icons = dynamic_cast<const IconButtonsFeature*>(&buttons);
    // `enabled` matters only when icons are to be printed and the buttons have them. With both
    // icon options off, a button without an icon is listed too.
    if ((!o.iconIndex && !o.iconName) || icons == nullptr)
        return true;
    if (index < icons->GetFirstIconButton())
        return true;
    const auto button = static_cast<uint16_t>(index);
    const uint16_t top = icons->GetTopIcon(button);
    const uint16_t bottom = icons->GetBottomIcon(button);
    // One visible icon is enough: top 0 with bottom 12 is listed, top 100 with bottom 0 is not.
    if (o.enabled && IsNoIcon(top))
        return !IsNoIcon(bottom);
    return true;
}

// Adds to the current item without resetting the attribute count, so a caller may write attributes
// of its own first through NextAttribute. The filter is tested here as well because this can be
// called without Log.
std::ostream& ButtonPrinter::PrintAttributes(std::ostream& os, const ButtonsFeature& buttons, int index)
{
    if (!MatchFilter(buttons, index))
        return os;
    if (_options._type)
        NextAttribute(os) << "\"_type\": \"button\"";
    if (_options.keyName || _options.keyIndex || _options.keyState)
        LogKey(os, *buttons.GetKeys(), index);
    if (_options.ledColor)
        PrintColor(NextAttribute(os), *buttons.GetLeds(), index);
    if (_options.iconIndex || _options.iconName)
        PrintIcons(os, buttons, index);
    return os;
}

std::ostream& ButtonPrinter::Log(std::ostream& os, const ButtonsFeature& buttons, int index)
{
    // The filter must run before NextItem: if button 1 of 0, 1 and 2 is filtered out, the other
    // two are still separated by exactly one comma.
    if (!MatchFilter(buttons, index))
        return os;
    NextItem(os) << "{\n";
    PrintAttributes(os, buttons, index);
    return os << "\n}";
}

// Neither clears the counters nor opens a list, so calls for several modules between BeginList and
// EndList continue the same list.
std::ostream& ButtonPrinter::Log(std::ostream& os, const ButtonsFeature& buttons)
{
    const int count = buttons.GetKeys()->GetCount();
    for (int index = 0; index < count; ++index)
        Log(os, buttons, index);
    return os;
}

std::ostream& ButtonPrinter::LogLeverDial(std::ostream& os, const Module& module)
{
    if (module.Has<Features::DialFeature>()) {
        const auto& dial = module.Get<Features::DialFeature>();
        os << "\"dial\": " << dial.GetValue();
        if (dial.GetBrake())
            os << ",\n\"brake\": \"true\"";
    }
    if (module.Has<Features::LeverFeature>())
        os << "\"lever\": " << module.Get<Features::LeverFeature>().GetValue() << ",\n";
    return os;
}

// Leaves the object open; LogInputs and LogInputsBrief write the closing brace.
std::ostream& ButtonPrinter::BeginInputs(std::ostream& os, const Module& module)
{
    os << "{\n\"module\": \"";
    WriteJsonEscaped(os, GetName(module)) << "\",\n";
    return LogLeverDial(os, module);
}

std::ostream& ButtonPrinter::LogInputsBrief(std::ostream& os, const Module& module)
{
    BeginInputs(os, module);
    if (module.Has<KeysFeature>())
        LogKeysBrief(os, module.Get<KeysFeature>());
    return os << "\n}";
}

// LogKeys goes through BeginList, which clears the counters, so calling this inside a list that is
// still open would lose that list's next comma. LogInputsBrief leaves the counters alone.
std::ostream& ButtonPrinter::LogInputs(std::ostream& os, const Module& module)
{
    BeginInputs(os, module);
    if (module.Has<KeysFeature>())
        LogKeys(os, module.Get<KeysFeature>());
    return os << '}';
}

} // namespace Oru::DevireController
