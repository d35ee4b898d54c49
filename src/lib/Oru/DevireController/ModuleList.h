// The controller's list of connected modules, shared with the blink updater that walks it.
#pragma once

#include "Oru/Wy/Core/System/Mutex.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace Oru::DevireController {

class Module;

// The controller changes the list on its arrival and removal paths (which may
// run on a module's task-queue thread) while the program's thread and the web
// server's threads walk it. The list is copied on change: a walker holds one
// unchanging version and never holds the lock while it calls into a module,
// so a module's work can never wait for the list.
class ModuleList
{
public:
    using Modules = std::vector<std::shared_ptr<Module>>;

    // Walks the version of the list that was current when the walk began.
    // A default-made iterator is the end of every walk.
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::shared_ptr<Module>;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::shared_ptr<Module>*;
        using reference = const std::shared_ptr<Module>&;

        Iterator() = default;

        reference operator*() const { return (*_modules)[_index]; }
        pointer operator->() const { return &(*_modules)[_index]; }
        Iterator& operator++()
        {
            ++_index;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator previous = *this;
            ++_index;
            return previous;
        }

        friend bool operator==(const Iterator& a, const Iterator& b)
        {
            if (a.AtEnd() || b.AtEnd())
                return a.AtEnd() == b.AtEnd();
            return a._modules == b._modules && a._index == b._index;
        }
        friend bool operator!=(const Iterator& a, const Iterator& b) { return !(a == b); }

    private:
        friend class ModuleList;
        explicit Iterator(std::shared_ptr<const Modules> modules) : _modules(std::move(modules)) {}
        bool AtEnd() const { return !_modules || _index >= _modules->size(); }

        std::shared_ptr<const Modules> _modules;
        std::size_t _index = 0;
    };

    ModuleList();
    ModuleList(const ModuleList&) = delete;
    ModuleList& operator=(const ModuleList&) = delete;

    // Appends `module` and returns how many modules the list holds afterwards,
    // so that the caller knows, with the same lock, whether it added the first.
    // Threads: any.
    std::size_t Add(const std::shared_ptr<Module>& module);
    // Threads: any.
    bool Contains(const std::shared_ptr<Module>& module) const;
    // Appends `module` unless it is listed already. Returns whether it was
    // added and the number of modules afterwards, both under one lock.
    // Threads: any.
    std::pair<bool, std::size_t> AddIfAbsent(const std::shared_ptr<Module>& module);
    // Removes every entry of `module`; false when it was not in the list.
    // Threads: any.
    bool Remove(const std::shared_ptr<Module>& module);
    // Empties the list and hands back what it held, in list order.
    // Threads: any.
    Modules Clear();
    // The modules in list order; they stay alive while the copy holds them.
    // Threads: any.
    Modules Snapshot() const;
    // The current version itself, without copying it.
    // Threads: any.
    std::shared_ptr<const Modules> Current() const;
    // Threads: any.
    std::size_t Size() const;

    Iterator begin() const { return Iterator(Current()); }
    Iterator end() const { return Iterator(); }

private:
    // Under the lock: makes a new version with `module` at the end and
    // returns its size.
    std::size_t Append(const std::shared_ptr<Module>& module) ORU_REQUIRES(_mutex);
    // Replaces the current version; the old one is released by the caller,
    // after the lock, so that no module's destructor runs under it.
    std::shared_ptr<const Modules> Replace(std::shared_ptr<const Modules> modules) ORU_REQUIRES(_mutex);

    // Guards the _modules pointer; the vectors it points to never change.
    mutable Oru::Wy::Core::Mutex _mutex;
    std::shared_ptr<const Modules> _modules ORU_GUARDED_BY(_mutex);
};

} // namespace Oru::DevireController
