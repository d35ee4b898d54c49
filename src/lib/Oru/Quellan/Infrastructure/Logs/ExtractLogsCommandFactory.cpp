// Makes one log extraction command per extraction on the launcher's shared services.
#include "Oru/Quellan/Infrastructure/Logs/ExtractLogsCommandFactory.h"

#include <utility>

namespace Oru::Quellan::Infrastructure {

// The services are kept as references and passed on to the commands, so they must outlive the
// factory and also the commands it made. The two paths are copied, and the caller's strings may
// go.
ExtractLogsCommandFactory::ExtractLogsCommandFactory(ILocalLogs& logs, ILocalDumps& dumps,
                                                     Oru::Wy::Qt::Core::IDirectoryFactory& directories,
                                                     Oru::Wy::Core::ILoggerFactory& loggers, ICompressedLogs& archive,
                                                     Oru::Wy::Qt::Core::IFileFactory& files,
                                                     Oru::Wy::Qt::Core::IDirectory& usbDrive,
                                                     const std::string& previousVersionFile,
                                                     const std::string& temporaryFolder)
    : _logs(logs), _dumps(dumps), _directories(directories), _loggers(loggers), _archive(archive), _files(files),
      _usbDrive(usbDrive), _previousVersionFile(previousVersionFile), _temporaryFolder(temporaryFolder)
{
}

// Makes a new command per call with its own callback; nothing is gathered before its Execute is
// called.
std::shared_ptr<Oru::Wy::Core::IAsyncCommand> ExtractLogsCommandFactory::Create(ExtractLogsCallback callback)
{
    // The factory keeps no pointer to it. The caller must hold the command until the result has
    // come, because its destruction silences the callbacks still pending.
    return std::make_shared<ExtractLogsCommand>(_logs, _dumps, _directories, _loggers, _archive, _files, _usbDrive,
                                                std::move(callback), _previousVersionFile, _temporaryFolder);
}

} // namespace Oru::Quellan::Infrastructure
