// The controller's list of connected modules, shared with the blink updater that walks it.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace Oru::DevireController {

class Module;

// The controller changes the list on its arrival and removal paths (which may
// run on a module's task-queue thread) while the blink updater walks it on
// the program's thread. Walkers take a snapshot and never hold the lock while
// they call into a module, so a module's work can never wait for the list.
class ModuleList
{
public:
    using Modules = std::vector<std::shared_ptr<Module>>;

    ModuleList() = default;
    ModuleList(const ModuleList&) = delete;
    ModuleList& operator=(const ModuleList&) = delete;

    // Appends `module` and returns how many modules the list holds afterwards,
    // so that the caller knows, with the same lock, whether it added the first.
    std::size_t Add(const std::shared_ptr<Module>& module);
    // Removes every entry of `module`; false when it was not in the list.
    bool Remove(const std::shared_ptr<Module>& module);
    // The modules in list order; they stay alive while the copy holds them.
    Modules Snapshot() const;
    std::size_t Size() const;

private:
    // Guards _modules.
    mutable std::mutex _mutex;
    Modules _modules;
};

} // namespace Oru::DevireController
