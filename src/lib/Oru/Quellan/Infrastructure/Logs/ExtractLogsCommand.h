// Gathers the logs, the previous version's archive and the crash dumps, packs them and
// copies the archive onto the first USB drive, reporting one result.
#pragma once

#include "Oru/Quellan/Infrastructure/Logs/ApplicationFiles.h"
#include "Oru/Quellan/Infrastructure/Logs/IExtractLogsCommandFactory.h"
#include "Oru/Quellan/Infrastructure/Logs/ILocalLogs.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Threading/IAsyncCommand.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Oru::Wy::Qt::Core {
class IDirectory;
class IDirectoryFactory;
class IFileFactory;
} // namespace Oru::Wy::Qt::Core

namespace Oru::Quellan::Infrastructure {

class ICompressedLogs;
class ILocalDumps;

// Qt main thread only. Execute returns once the first copy has started (or at once without
// a drive); the copies and the drive's copy report through the event loop, tar and the
// drive's sync block the thread. Each extraction works in a private folder made in the
// temporary folder and removed before its result is reported, and leaves the working
// folder at the temporary folder. Exceptions of the services end the extraction with an
// error result; none leaves the command.
class ExtractLogsCommand : public Oru::Wy::Core::IAsyncCommand
{
public:
    static constexpr char DefaultPreviousVersionFile[] = "/var/log/ORULogs/pmx-wyn/devire-previous_version.tar.gz";

    // Every reference must outlive the command; no input or output yet.
    ExtractLogsCommand(ILocalLogs& logs, ILocalDumps& dumps, Oru::Wy::Qt::Core::IDirectoryFactory& directories,
                       Oru::Wy::Core::ILoggerFactory& loggers, ICompressedLogs& archive,
                       Oru::Wy::Qt::Core::IFileFactory& files, Oru::Wy::Qt::Core::IDirectory& usbDrive,
                       ExtractLogsCallback callback, const std::string& previousVersionFile = DefaultPreviousVersionFile,
                       const std::string& temporaryFolder = "/tmp/");
    ~ExtractLogsCommand() override;

    void Execute() override;

    // Copies the entries one after the other into their folders below `archiveDirectory`,
    // then calls `done`.
    void CopyApplicationsFilesToArchiveDirectory(const ApplicationFilesList& files,
                                                 const std::string& archiveDirectory, const std::function<void()>& done);
    // Copies one entry into `archiveDirectory` + "/" + its source name; `next` hears of its
    // end whatever the copy's outcome.
    void CopyApplicationFilesToArchiveDirectory(const std::shared_ptr<ApplicationFiles>& application,
                                                const std::string& archiveDirectory,
                                                std::function<void(const std::shared_ptr<ApplicationFiles>&)> next);

private:
    struct Extraction;

    ApplicationFilesList Gather();
    void Archive(const std::shared_ptr<Extraction>& extraction);
    void OnArchived(const std::shared_ptr<Extraction>& extraction);
    void Fail(const std::shared_ptr<Extraction>& extraction, const std::exception& error);
    // Reports `result` once per extraction, after its private folder is gone.
    void Finish(const std::shared_ptr<Extraction>& extraction, const Oru::Quellan::Domain::RequestResult& result);
    void Report(const Oru::Quellan::Domain::RequestResult& result);

    const std::string _temporaryFolder;
    ILocalLogs& _logs;
    ILocalDumps& _dumps;
    Oru::Wy::Qt::Core::IDirectoryFactory& _directories;
    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    ICompressedLogs& _archive;
    Oru::Wy::Qt::Core::IFileFactory& _files;
    Oru::Wy::Qt::Core::IDirectory& _usbDrive;
    const ExtractLogsCallback _callback;
    // The first failure of the copy stage now running.
    std::optional<std::string> _copyFailure;
    // One per copied source while the copies run.
    std::vector<std::shared_ptr<Oru::Wy::Qt::Core::IDirectory>> _sourceFolders;
    const std::string _previousVersionFile;
    // Expires with the command: callbacks that come later do nothing of the command's.
    std::shared_ptr<bool> _alive;
};

} // namespace Oru::Quellan::Infrastructure
