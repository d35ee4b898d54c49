// The factory of file watchers over the operating system's change notification.
#include "Oru/Wy/Qt/Core/Files/FileWatcherFactory.h"

#include "Oru/Wy/Qt/Core/Files/FileWatcher.h"

namespace Oru::Wy::Qt::Core {

std::shared_ptr<IFileWatcher> FileWatcherFactory::Create(const std::string& path)
{
    return std::make_shared<FileWatcher>(path);
}

} // namespace Oru::Wy::Qt::Core
