// A file watcher over the operating system's change notification.
#include "Oru/Wy/Qt/Core/Files/FileWatcher.h"

namespace Oru::Wy::Qt::Core {

FileWatcher::FileWatcher(const std::string& path) : _path(path)
{
    // A path that cannot be watched fails quietly and never signals.
    _watcher.addPath(QString::fromUtf8(path.data(), static_cast<int>(path.size())));
    // The changed path that the notification carries is dropped.
    connect(&_watcher, &QFileSystemWatcher::fileChanged, this, &IFileWatcher::FileChanged);
}

const std::string& FileWatcher::GetFilePath() const
{
    return _path;
}

} // namespace Oru::Wy::Qt::Core
