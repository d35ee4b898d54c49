// The module lookup over a controller's module list.
#include "Oru/DevireController/TestDriver/Operations/Modules.h"

#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/ModuleInformation.h"
#include "Oru/DevireController/TestDriver/Operations/IconNames.h"
#include "Oru/DevireController/TestDriver/Operations/KeyNames.h"
#include "Oru/Wy/Core/Exception.h"

#include <cstddef>
#include <string>
#include <vector>

using Oru::DevireController::Features::DialFeature;
using Oru::DevireController::Features::IconButtonsFeature;
using Oru::DevireController::Features::KeysFeature;
using Oru::DevireController::Features::LeverFeature;

namespace Oru::DevireController {

namespace {

// Finds modules, keys and buttons by walking the controller's module list. Name searches test the
// modules in list order and return the first hit, so with two matching modules the earlier one
// wins. The Find methods report a miss through a null module pointer, while GetModule and
// GetButton build on them and raise a precondition failure instead. Buttons pair the module with
// an index, and the free FindButton at the end supplies that index for a name. Sorted listing
// works on a copy of the list.
bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool Matches(const Module& module, std::string_view name)
{
    // Names are case-sensitive and describe a kind of module, not one device: "dial" has to match
    // exactly, whereas "Dial" and "Jog" are prefixes, so "Dial2" matches any module with a dial.
    if (name == "dial" || StartsWith(name, "Dial") || StartsWith(name, "Jog"))
        return module.Has<DialFeature>();
    if (name == "lever" || name == "TBar" || StartsWith(name, "Lever"))
        return module.Has<LeverFeature>();
    if (!module.Has<KeysFeature>())
        return false;
    // Key modules are told apart by their number of keys alone: one with 12 keys answers to "W"
    // and "F5-W7" but not to "S", which needs 10.
    const int count = module.Get<KeysFeature>().GetCount();
    if (name == "W" || name == "F5-W7")
        return count == 12;
    if (name == "S" || name == "SpecialKeys")
        return count == 10;
    if (name == "F5-2x5")
        return count == 15;
    return false;
}

// The first position whose module `module` precedes (a binary search). The
// order is no strict weak ordering, so no standard algorithm may use it.
std::size_t UpperBound(const std::vector<std::shared_ptr<Module>>& sorted, const Module& module)
{
    // The answer stays within low to high, and each round shrinks that range. With three entries,
    // middle is 1; if the module precedes that entry, high becomes 1 and middle 0; if it does not
    // precede entry 0, low becomes 1 and the result is 1. A module that precedes no entry it is
    // compared with goes to the end.
    std::size_t low = 0;
    std::size_t high = sorted.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (*module.GetInformation() < *sorted[middle]->GetInformation())
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

} // namespace

int Modules::GetCount() const
{
    return _controller.GetModuleCount();
}

IModules::const_iterator Modules::begin() const
{
    return _controller.cbegin();
}

IModules::const_iterator Modules::end() const
{
    return _controller.cend();
}

void Modules::ConstEnumerate(const ModuleFunction& function) const
{
    for (auto i = begin(); i != end(); ++i)
        function(**i);
}

void Modules::ConstEnumerateSorted(const ModuleFunction& function) const
{
    std::vector<std::shared_ptr<Module>> sorted;
    // The vector holds shared pointers, so the modules stay alive until the function has been
    // called for each, after the walk over the controller's list is over.
    for (auto i = begin(); i != end(); ++i)
        sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(UpperBound(sorted, **i)), *i);
    for (const auto& module : sorted)
        function(*module);
}

std::shared_ptr<Module> Modules::FindModule(ModuleType type)
{
    return _controller.FindModule(type, ModulePosition::Any);
}

std::shared_ptr<Module> Modules::FindModule(ModuleType type, ModulePosition position)
{
    return _controller.FindModule(type, position);
}

std::shared_ptr<Module> Modules::FindModule(std::string_view name)
{
    for (auto i = begin(); i != end(); ++i) {
        if (Matches(**i, name))
            return *i;
    }
    return nullptr;
}

std::shared_ptr<Module> Modules::GetModule(std::string_view name)
{
    const std::shared_ptr<Module> found = FindModule(name);
    // The message carries the requested name, and callers may dereference the result without a
    // null test.
    PRECONDITION(found != nullptr, "-> Module not found " + std::string(name));
    return found;
}

Button Modules::FindKey(std::string_view name) const
{
    for (auto i = begin(); i != end(); ++i) {
        const Module& module = **i;
        if (!module.Has<KeysFeature>())
            continue;
        // The leading :: is needed because the member FindKey hides the free function. The index
        // is the plain key number, not doubled as in the free FindButton.
        const int key = ::FindKey(module.Get<KeysFeature>(), name);
        if (key >= 0)
            return {*i, static_cast<uint16_t>(key)};
    }
    return {nullptr, 0xFFFF};
}

Button Modules::FindButton(int icon) const
{
    for (auto i = begin(); i != end(); ++i) {
        const Module& module = **i;
        if (!module.Has<IconButtonsFeature>())
            continue;
        // The icon is narrowed to 16 bits, so just values from 0 to 65535 reach the search
        // unchanged.
        const int slot = FindIcon(module.Get<IconButtonsFeature>(), static_cast<unsigned short>(icon));
        if (slot >= 0)
            return {*i, static_cast<uint16_t>(slot)};
    }
    return {};
}

Button Modules::FindButton(std::string_view name) const
{
    for (auto i = begin(); i != end(); ++i) {
        const int slot = ::FindButton(**i, name);
        // Any negative slot means a miss, not just -1, since the free function can return a
        // doubled one.
        if (slot >= 0)
            return {*i, static_cast<uint16_t>(slot)};
    }
    return {};
}

Button Modules::GetButton(std::string_view name) const
{
    Button button = FindButton(name);
    // A hit is recognised by its module pointer; the index alone does not tell a miss from a
    // button.
    const bool found = button.module != nullptr;
    PRECONDITION(found, "-> Button not found " + std::string(name));
    return button;
}

} // namespace Oru::DevireController

int FindButton(const Oru::DevireController::Module& module, std::string_view name)
{
    int slot = -1;
    // A name that is no pack icon goes to the key names without asking the
    // icon lookup, which refuses it.
    if (module.Has<IconButtonsFeature>() && GetIconIndex(name) >= 0) {
        // An icon shown on the module wins over a key of the same name; if the icon is not shown,
        // the search goes on with the key names.
        slot = FindIcon(module.Get<IconButtonsFeature>(), name);
        if (slot >= 0)
            return slot;
    }
    // Key numbers are doubled to give the slot: key 3 becomes slot 6. A negative result for an
    // unknown key stays negative, which is what the callers test.
    if (module.Has<KeysFeature>())
        return 2 * FindKey(module.Get<KeysFeature>(), name);
    return slot;
}
