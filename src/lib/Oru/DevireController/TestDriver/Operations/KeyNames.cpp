// The key and module-kind names and their parsing.
#include "Oru/DevireController/TestDriver/Operations/KeyNames.h"

#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/Button.h"
#include "Oru/DevireController/Web/ToInt.h"
#include "Oru/Wy/Core/Exception.h"

using Oru::DevireController::Button;
using Oru::DevireController::Module;
using Oru::DevireController::Features::ButtonsFeature;
using Oru::DevireController::Features::DialFeature;
using Oru::DevireController::Features::ILedsFeature;
using Oru::DevireController::Features::KeysFeature;
using Oru::DevireController::Features::LeverFeature;

namespace {

// Names keys and module kinds from the number of keys, and turns key names back into indexes. The
// count selects a layout, and the index within it selects the name. Overloads for features,
// modules and buttons reduce their argument to that pair, after handling dials and levers on their
// own. FindKey goes the other way by comparing generated names, except on the special-keys layout,
// which has its own parser. A change to a name therefore affects both directions.
constexpr int SpecialKeysCount = 10;

// The number goes through to_string, so the sum is text: 'F' and 6 give "F6".
std::string Letter(char letter, int number)
{
    return letter + std::to_string(number);
}

} // namespace

bool IsSpecial(int keyCount)
{
    return keyCount == SpecialKeysCount;
}

bool IsF5W7(const KeysFeature& keys)
{
    return keys.GetCount() == 12;
}

std::string GetModuleNameWithKeys(int keyCount)
{
    switch (keyCount) {
    case 0:
        return "Jog";
    case 5:
        return "Lever-5x1";
    case SpecialKeysCount:
        return "SpecialKeys";
    case 12:
        return "F5-W7";
    case 15:
        return "F5-2x5";
    default:
        return "Unknown";
    }
}

std::string GetName(const KeysFeature& keys)
{
    return GetModuleNameWithKeys(keys.GetCount());
}

std::string GetName(const Module& module)
{
    // The dial test comes before the key count, so a module with a dial is "Jog" whatever keys it
    // has.
    if (module.Has<DialFeature>())
        return "Jog";
    if (!module.Has<KeysFeature>())
        return module.GetName();
    const int count = module.Get<KeysFeature>().GetCount();
    // The lever is tested before the general table, where a count other than 5 would give another
    // layout's name.
    if (module.Has<LeverFeature>())
        return count == 5 ? "Lever-5x1" : "Lever";
    return GetModuleNameWithKeys(count);
}

bool IsModifier(std::string_view name)
{
    // "S2" and "S9" are the numbered forms of indexes 1 and 8, which GetSpecialKeyName calls
    // "Shift" and "Clear".
    return name == "Shift" || name == "Clear" || name == "S2" || name == "S9";
}

std::string GetSpecialKeyName(int count, int index)
{
    PRECONDITION(index < count);
    if (!IsSpecial(count))
        return "Unknown " + std::to_string(index);
    switch (index) {
    case 0:
        return "Menu";
    case 1:
        return "Shift";
    case 8:
        return "Clear";
    case 9:
        return "Enter";
    default:
        // Reached for indexes 2 to 7, so index 2 gives "S3" and index 7 gives "S8".
        return Letter('S', index + 1);
    }
}

std::string GetSpecialKeyName(const KeysFeature& keys, int index)
{
    return GetSpecialKeyName(keys.GetCount(), index);
}

std::string GetKeyName(int count, int index)
{
    if (count == 0) {
        PRECONDITION(index == 0);
        return "Jog";
    }
    PRECONDITION(index < count);
    switch (count) {
    case 5:
        return Letter('L', index + 1);
    case 12:
        // Five F keys, then seven W keys: indexes 0 to 4 give F6 to F10, and 5 to 11 give W1 to
        // W7.
        return index < 5 ? Letter('F', index + 6) : Letter('W', index - 4);
    case 15:
        if (index < 5)
            return Letter('F', index + 1);
        // F to J, then A to E.
        return std::string(1, static_cast<char>(index < 10 ? 65 + index : 55 + index));
    default:
        return GetSpecialKeyName(count, index);
    }
}

std::string GetKeyName(const ILedsFeature& leds, int index)
{
    return GetKeyName(leds.GetCount(), index);
}

std::string GetKeyName(const KeysFeature& keys, int index)
{
    return GetKeyName(keys.GetCount(), index);
}

std::string GetKeyName(const ButtonsFeature& buttons, int index)
{
    return GetKeyName(*buttons.GetKeys(), index);
}

std::string GetKeyName(const Module& m, int index)
{
    if (m.Has<DialFeature>())
        return "Jog";
    PRECONDITION(m.Has<KeysFeature>());
    // A lever module's keys are named without a range check.
    if (m.Has<LeverFeature>())
        return Letter('L', index + 1);
    return GetKeyName(m.Get<KeysFeature>(), index);
}

std::string GetKeyName(const Button& button)
{
    if (!button.module)
        return "Unknown";
    // Two slots share one key: slots 4 and 5 both give index 2, which on a 12-key module reads
    // "Shift+F8" for slot 4 and "F8" for slot 5.
    const std::string key = GetKeyName(*button.module, button.slot / 2);
    return button.slot % 2 == 0 ? "Shift+" + key : key;
}

int FindSpecialKey(const KeysFeature& keys, std::string_view name)
{
    PRECONDITION(IsSpecial(keys.GetCount()));
    // The full names must be tested before the S form: "Shift" also starts with 'S', and its rest
    // is no number, so ToInt would throw.
    if (name == "Menu" || name == "MENU")
        return 0;
    if (name == "Shift" || name == "SHIFT")
        return 1;
    if (name == "Clear" || name == "CLEAR")
        return 8;
    if (name == "Enter" || name == "ENTER")
        return 9;
    if (name.empty() || name.front() != 'S')
        return -1;
    const int number = Oru::DevireController::Communication::ToInt(name.substr(1));
    // Numbers count from 1 and indexes from 0: "S10" gives 9, "S11" gives -1.
    return number >= 1 && number <= keys.GetCount() ? number - 1 : -1;
}

int FindKey(const KeysFeature& keys, std::string_view name)
{
    // The special-keys layout needs its own parser because it accepts several spellings per key,
    // such as "Shift", "SHIFT" and "S2".
    if (IsSpecial(keys.GetCount()))
        return FindSpecialKey(keys, name);
    // With no keys the loop does not run, so even "Jog" gives -1.
    for (int index = 0; index < keys.GetCount(); ++index) {
        if (GetKeyName(keys, index) == name)
            return index;
    }
    return -1;
}
