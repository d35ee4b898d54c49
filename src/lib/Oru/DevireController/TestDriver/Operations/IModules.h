// The module lookup: modules and buttons by type, position, kind name, key name, icon name or icon number.
#pragma once

#include "Oru/DevireController/ModuleList.h"
#include "Oru/DevireController/ModulePosition.h"
#include "Oru/DevireController/ModuleType.h"
#include "Oru/DevireController/TestDriver/Operations/Button.h"

#include <functional>
#include <memory>
#include <string_view>

namespace Oru::DevireController {

class Module;

// Keeps no state: every question walks the controller's current module list,
// in order of connection. Called from the web server's worker threads and
// the test driver's command thread while the list may change on the bus's
// thread; a walk holds the version of the list it began with.
class IModules
{
public:
    using const_iterator = ModuleList::Iterator;
    using ModuleFunction = std::function<void(const Module&)>;

    virtual ~IModules() = default;

    // Threads: any.
    virtual int GetCount() const = 0;
    // Threads: any.
    virtual const_iterator begin() const = 0;
    // Threads: any.
    virtual const_iterator end() const = 0;
    // In list order.
    // Threads: any.
    virtual void ConstEnumerate(const ModuleFunction& function) const = 0;
    // Types E and F first (the last connected first), then by decreasing
    // position value, of two at the same position the later connected first.
    // Threads: any.
    virtual void ConstEnumerateSorted(const ModuleFunction& function) const = 0;
    // Any position.
    // Threads: any.
    virtual std::shared_ptr<Module> FindModule(ModuleType type) = 0;
    // Threads: any.
    virtual std::shared_ptr<Module> FindModule(ModuleType type, ModulePosition position) = 0;
    // "dial", "Dial…" or "Jog…" for a dial module, "lever", "TBar" or
    // "Lever…" for a lever module, "W", "S", "F5-W7", "F5-2x5" or
    // "SpecialKeys" for the key counts; letter case matters. Empty when none
    // matches.
    // Threads: any.
    virtual std::shared_ptr<Module> FindModule(std::string_view name) = 0;
    // FindModule, or PreCondition "found != nullptr -> Module not found <name>".
    // Threads: any.
    virtual std::shared_ptr<Module> GetModule(std::string_view name) = 0;
    // The first module with a key of that name, and the key index;
    // {empty, 0xFFFF} when none has one.
    // Threads: any.
    virtual Button FindKey(std::string_view name) const = 0;
    // The first icon button that shows the icon (or its "_Selected" twin),
    // and its slot; {empty, 0} when none does.
    // Threads: any.
    virtual Button FindButton(int icon) const = 0;
    // The first module on which the free FindButton finds the name, and the
    // slot; {empty, 0} when none does.
    // Threads: any.
    virtual Button FindButton(std::string_view name) const = 0;
    // FindButton, or PreCondition "found -> Button not found <name>".
    // Threads: any.
    virtual Button GetButton(std::string_view name) const = 0;
};

} // namespace Oru::DevireController
