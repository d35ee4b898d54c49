// Changing and reading the module list under its lock.
#include "Oru/DevireController/ModuleList.h"

#include <algorithm>

namespace Oru::DevireController {

ModuleList::ModuleList() : _modules(std::make_shared<const Modules>()) {}

std::size_t ModuleList::Add(const std::shared_ptr<Module>& module)
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    return Append(module);
}

bool ModuleList::Contains(const std::shared_ptr<Module>& module) const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    return std::find(_modules->begin(), _modules->end(), module) != _modules->end();
}

std::pair<bool, std::size_t> ModuleList::AddIfAbsent(const std::shared_ptr<Module>& module)
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    if (std::find(_modules->begin(), _modules->end(), module) != _modules->end())
        return {false, _modules->size()};
    return {true, Append(module)};
}

std::size_t ModuleList::Append(const std::shared_ptr<Module>& module)
{
    auto modules = std::make_shared<Modules>(*_modules);
    modules->push_back(module);
    const std::size_t size = modules->size();
    // The old version holds no module that the new one lacks, so releasing
    // it here, under the lock, ends no module's life.
    Replace(std::move(modules));
    return size;
}

bool ModuleList::Remove(const std::shared_ptr<Module>& module)
{
    // Declared before the lock so that it is released after it: a last
    // reference to a removed module then dies outside the lock.
    std::shared_ptr<const Modules> previous;
    Oru::Wy::Core::MutexLock lock(_mutex);
    if (std::find(_modules->begin(), _modules->end(), module) == _modules->end())
        return false;
    auto modules = std::make_shared<Modules>();
    modules->reserve(_modules->size());
    std::copy_if(_modules->begin(), _modules->end(), std::back_inserter(*modules),
                 [&](const std::shared_ptr<Module>& entry) { return entry != module; });
    previous = Replace(std::move(modules));
    return true;
}

ModuleList::Modules ModuleList::Clear()
{
    std::shared_ptr<const Modules> previous;
    {
        Oru::Wy::Core::MutexLock lock(_mutex);
        previous = Replace(std::make_shared<const Modules>());
    }
    return *previous;
}

ModuleList::Modules ModuleList::Snapshot() const
{
    return *Current();
}

std::shared_ptr<const ModuleList::Modules> ModuleList::Current() const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    return _modules;
}

std::size_t ModuleList::Size() const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    return _modules->size();
}

std::shared_ptr<const ModuleList::Modules> ModuleList::Replace(std::shared_ptr<const Modules> modules)
{
    std::swap(_modules, modules);
    return modules;
}

} // namespace Oru::DevireController
