// The interface of the factory of file watchers.
#pragma once

#include <memory>
#include <string>

namespace Oru::Wy::Qt::Core {

class IFileWatcher;

class IFileWatcherFactory
{
public:
    virtual ~IFileWatcherFactory() = default;

    // Watching starts at once and lasts as long as the watcher.
    virtual std::shared_ptr<IFileWatcher> Create(const std::string& path) = 0;
};

} // namespace Oru::Wy::Qt::Core
