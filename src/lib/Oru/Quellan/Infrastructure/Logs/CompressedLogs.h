// Packs a folder into a gzip tar archive through a tar child, then removes the folder.
#pragma once

#include "Oru/Quellan/Infrastructure/Logs/ICompressedLogs.h"
#include "Oru/Wy/Core/Logging/ILogger.h"

#include <memory>

namespace Oru::Wy::Qt::Core {
class IDirectoryFactory;
class IFileFactory;
class IProcess;
class IProcessFactory;
} // namespace Oru::Wy::Qt::Core

namespace Oru::Quellan::Infrastructure {

// Qt main thread; Create blocks it while tar runs, up to 10 s, and makes `directory` the
// process's working folder.
class CompressedLogs : public ICompressedLogs
{
public:
    // The factories must outlive the object; nothing starts yet.
    CompressedLogs(Oru::Wy::Qt::Core::IFileFactory& files, Oru::Wy::Qt::Core::IDirectoryFactory& directories,
                   Oru::Wy::Qt::Core::IProcessFactory& processes, Oru::Wy::Core::ILoggerFactory& loggers);

    // A tar that fails, does not start or outlasts its time (it is then stopped) leaves no
    // archive behind; the folder is removed once tar has ended. `callback` comes in every case.
    void Create(const std::string& directory, const std::string& name, const std::function<void()>& callback) override;

private:
    Oru::Wy::Qt::Core::IFileFactory& _files;
    Oru::Wy::Qt::Core::IDirectoryFactory& _directories;
    Oru::Wy::Qt::Core::IProcessFactory& _processes;
    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    // The child of the current or last Create.
    std::shared_ptr<Oru::Wy::Qt::Core::IProcess> _process;
};

} // namespace Oru::Quellan::Infrastructure
