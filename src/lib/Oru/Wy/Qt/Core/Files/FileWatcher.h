// A file watcher over the operating system's change notification.
#pragma once

#include "Oru/Wy/Qt/Core/Files/IFileWatcher.h"

#include <QFileSystemWatcher>

namespace Oru::Wy::Qt::Core {

// Lives on the thread that creates it; notifications arrive through its event loop.
// A path missing at construction is never watched, and once the file is removed or
// renamed no further notification comes.
class FileWatcher : public IFileWatcher
{
public:
    explicit FileWatcher(const std::string& path);

    const std::string& GetFilePath() const override;

private:
    QFileSystemWatcher _watcher;
    std::string _path;
};

} // namespace Oru::Wy::Qt::Core
