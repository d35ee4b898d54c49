// Changing and copying the module list under its lock.
#include "Oru/DevireController/ModuleList.h"

#include <algorithm>
#include <iterator>

namespace Oru::DevireController {

std::size_t ModuleList::Add(const std::shared_ptr<Module>& module)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _modules.push_back(module);
    return _modules.size();
}

bool ModuleList::Remove(const std::shared_ptr<Module>& module)
{
    Modules removed;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Partitioned, not removed, so that the entries survive to be moved
        // out: a last reference is then released after the lock, and a
        // module's destructor never runs while walkers wait for the list.
        const auto end = std::stable_partition(_modules.begin(), _modules.end(),
                                               [&](const std::shared_ptr<Module>& entry) { return entry != module; });
        if (end == _modules.end())
            return false;
        removed.assign(std::make_move_iterator(end), std::make_move_iterator(_modules.end()));
        _modules.erase(end, _modules.end());
    }
    return true;
}

ModuleList::Modules ModuleList::Snapshot() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _modules;
}

std::size_t ModuleList::Size() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _modules.size();
}

} // namespace Oru::DevireController
