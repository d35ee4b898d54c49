// The factory of file watchers over the operating system's change notification.
#pragma once

#include "Oru/Wy/Qt/Core/Files/IFileWatcherFactory.h"

namespace Oru::Wy::Qt::Core {

class FileWatcherFactory : public IFileWatcherFactory
{
public:
    std::shared_ptr<IFileWatcher> Create(const std::string& path) override;
};

} // namespace Oru::Wy::Qt::Core
