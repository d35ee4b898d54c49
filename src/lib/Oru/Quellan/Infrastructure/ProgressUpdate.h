// The reading side of the update-progress file: created at start, watched, emitted on change.
#pragma once

#include "Oru/Quellan/Domain/IProgressUpdate.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Qt/Core/Files/IFileWatcherFactory.h"

#include <memory>
#include <string>

namespace Oru::Wy::Qt::Core {
class IFileWatcher;
}

namespace Oru::Quellan::Infrastructure {

// Lives on the Qt main thread; Progress is emitted from its event loop.
class ProgressUpdate : public Oru::Quellan::Domain::IProgressUpdate
{
public:
    // Removes whatever stands at `path` (a symbolic link is never followed), creates the
    // file exclusively with mode 0644 and "progress\n", then watches it. A failure throws
    // BaseException naming the path.
    ProgressUpdate(Oru::Wy::Qt::Core::IFileWatcherFactory& watchers, Oru::Wy::Core::ILoggerFactory& loggers,
                   const std::string& path = "/tmp/progress.txt");

    // Reads the watched file (a regular file only, no link followed) and emits its text
    // without any "\n"; a file that cannot be read logs a Warning and emits nothing.
    void OnProgressUpdated();

private:
    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    std::shared_ptr<Oru::Wy::Qt::Core::IFileWatcher> _watcher;
};

} // namespace Oru::Quellan::Infrastructure
