// Gathers the logs, the previous version's archive and the crash dumps, packs them and
// copies the archive onto the first USB drive, reporting one result.
#include "Oru/Quellan/Infrastructure/Logs/ExtractLogsCommand.h"

#include "Oru/Quellan/Domain/AsyncForLoop.h"
#include "Oru/Quellan/Infrastructure/Logs/BaseExceptionStream.h"
#include "Oru/Quellan/Infrastructure/Logs/ICompressedLogs.h"
#include "Oru/Quellan/Infrastructure/Logs/ILocalDumps.h"
#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Qt/Core/Files/IDirectory.h"
#include "Oru/Wy/Qt/Core/Files/IDirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/IFile.h"
#include "Oru/Wy/Qt/Core/Files/IFileFactory.h"

#include <QDateTime>
#include <QDir>
#include <QString>

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace Oru::Quellan::Infrastructure {

using Oru::Quellan::Domain::RequestResult;
using Oru::Quellan::Domain::RequestState;

namespace {

constexpr char NoDriveMessage[] = "Failed to extract logs, no USB drive plugged in.";
constexpr char NoArchiveMessage[] = "Failed to create logs archive";
constexpr char EmptyArchiveMessage[] = "No space left on device, please reboot your remote...";
constexpr char NotCopiedMessage[] = "Failed to copy logs archive onto USB drive";
// Gives digits and hyphens without slashes or spaces, so the text serves as one path component for
// both the folder and the archive.
constexpr char StampPattern[] = "dd-MM-yyyy-HH-mm-ss";

RequestResult ErrorResult(const std::string& message)
{
    RequestResult result;
    result.SetError(message);
    return result;
}

// A folder only the launcher's user can enter, with an unpredictable name.
std::string MakePrivateFolder(const std::string& temporaryFolder)
{
    // A copy, because mkdtemp writes the final name into the buffer it is given. "/tmp" and
    // "/tmp/" both become "/tmp/quellan-logs-XXXXXX".
    std::string pattern = temporaryFolder;
    if (pattern.empty() || pattern.back() != '/')
        pattern += '/';
    pattern += "quellan-logs-XXXXXX";
    // Replaces the six X in place and creates the folder with access for its owner alone; on
    // failure it returns null and sets errno, which the message below turns into text.
    if (mkdtemp(pattern.data()) == nullptr)
        throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "Impossible to create folder in " + temporaryFolder +
                                                                " : " + std::strerror(errno));
    return pattern;
}

} // namespace

// The names and the state of one run of Execute.
struct ExtractLogsCommand::Extraction
{
    // The private folder: parent of the archive folder and of the archive.
    std::string parent;
    // Names both the archive folder and the archive; empty until the sources have been gathered.
    std::string stamp;
    // The drive's copy of the archive runs.
    bool copying = false;
    // Once set, Finish returns at once, so later failures or callbacks of the same run add no
    // second result.
    bool reported = false;

    // Has to match what Archive hands to the packing step: parent "/tmp/p" and stamp "s" give the
    // folder "/tmp/p/s" here and "/tmp/p/s.tar.gz" below, which is where that step puts its output
    // for the directory "/tmp/p/" and the name "s".
    std::string ArchiveFolder() const { return parent + "/" + stamp; }
    std::string ArchivePath() const { return parent + "/" + stamp + ".tar.gz"; }
};

ExtractLogsCommand::ExtractLogsCommand(ILocalLogs& logs, ILocalDumps& dumps,
                                       Oru::Wy::Qt::Core::IDirectoryFactory& directories,
                                       Oru::Wy::Core::ILoggerFactory& loggers, ICompressedLogs& archive,
                                       Oru::Wy::Qt::Core::IFileFactory& files, Oru::Wy::Qt::Core::IDirectory& usbDrive,
                                       ExtractLogsCallback callback, const std::string& previousVersionFile,
                                       const std::string& temporaryFolder)
    : _temporaryFolder(temporaryFolder), _logs(logs), _dumps(dumps), _directories(directories),
      _logger(loggers.Create("ExtractLogsCommand")), _archive(archive), _files(files), _usbDrive(usbDrive),
      _callback(std::move(callback)), _previousVersionFile(previousVersionFile), _alive(std::make_shared<bool>(true))
{
}

// Releases `_alive`, the one strong reference to the flag; the pending lambdas hold weak ones and
// see from then on that they must not touch the command.
ExtractLogsCommand::~ExtractLogsCommand() = default;

// Starts a chain in which each stage hands over to the next through a callback: Gather, the
// copies, Archive, OnArchived and then Finish. A failure at a stage leads to Finish too, with an
// error result.
void ExtractLogsCommand::Execute()
{
    // Shared with the callbacks, because the run goes on after this method has returned.
    const auto extraction = std::make_shared<Extraction>();
    try {
        ORU_LOG_WARNING(_logger, "First usb drive: " << _usbDrive.Path());
        if (!_usbDrive.IsValid()) {
            // Reports directly instead of through Finish, since there is no private folder to
            // remove and the working folder stays as it is. The flag is set first: if the callback
            // throws, the handler below reaches Finish, which then does not report again.
            extraction->reported = true;
            Report(ErrorResult(NoDriveMessage));
            return;
        }
        const ApplicationFilesList list = Gather();
        // Taken once both sources have been read.
        extraction->stamp = QDateTime::currentDateTime().toString(StampPattern).toStdString();
        // If this throws, `parent` stays empty and Finish skips the removal.
        extraction->parent = MakePrivateFolder(_temporaryFolder);
        const std::weak_ptr<bool> alive = _alive;
        CopyApplicationsFilesToArchiveDirectory(list, extraction->ArchiveFolder(), [this, alive, extraction] {
            if (!alive.expired())
                Archive(extraction);
        });
    } catch (const std::exception& error) {
        Fail(extraction, error);
    }
}

ApplicationFilesList ExtractLogsCommand::Gather()
{
    ApplicationFilesList list;
    // Must come before the other two sources, because it assigns the whole list where they append.
    // The lambda refers to a local variable, so Extract has to call back before it returns.
    _logs.Extract([&list](const ApplicationFilesList& logs) { list = logs; });
    // Listed whether the file exists or not.
    list.push_back(std::make_shared<ApplicationFiles>(
        "previous-version", ApplicationFiles::Files{_files.Create(_previousVersionFile, false)}));
    _dumps.Extract([&list](const ApplicationFilesList& dumps) { list.insert(list.end(), dumps.begin(), dumps.end()); });
    return list;
}

void ExtractLogsCommand::CopyApplicationsFilesToArchiveDirectory(const ApplicationFilesList& files,
                                                                 const std::string& archiveDirectory,
                                                                 const std::function<void()>& done)
{
    using Entry = std::shared_ptr<ApplicationFiles>;
    ORU_LOG_DEBUG(_logger, "Extracted files will be copied to archive directory.");
    // Clears what an earlier run left, which Archive would otherwise report as a failure of this
    // one.
    _copyFailure.reset();
    static_cast<void>(_directories.Create(archiveDirectory));
    const std::weak_ptr<bool> alive = _alive;
    // The lambdas hold their own copy of `files`, because the caller's list is gone by the time
    // later entries are copied from the event loop. The loop asks for the next entry when `next`
    // is called, so the sources are copied in list order and not side by side.
    auto loop = std::make_shared<Oru::Quellan::Domain::AsyncForLoop<Entry>>(
        static_cast<int>(files.size()),
        [this, alive, files, archiveDirectory](int index, std::function<void(const Entry&)> next) {
            const Entry& entry = files[static_cast<std::size_t>(index)];
            // The loop still runs to its end, so that it leaves the registry.
            if (alive.expired())
                return next(entry);
            CopyApplicationFilesToArchiveDirectory(entry, archiveDirectory, std::move(next));
        },
        [this, alive, done](const std::vector<Entry>&) {
            if (alive.expired())
                return;
            ORU_LOG_DEBUG(_logger, "Extracted files copied to archive directory.");
            // Safe to drop here, as the last copy has called back; the next stage works on the
            // files and not on these objects.
            _sourceFolders.clear();
            done();
        });
    Oru::Quellan::Domain::AsyncFor::Start(loop);
}

void ExtractLogsCommand::CopyApplicationFilesToArchiveDirectory(
    const std::shared_ptr<ApplicationFiles>& application, const std::string& archiveDirectory,
    std::function<void(const std::shared_ptr<ApplicationFiles>&)> next)
{
    const ApplicationFiles::Files files(application->begin(), application->end());
    const std::string source = application->Source();
    try {
        const auto folder = _directories.Create(archiveDirectory + "/" + source);
        // Keeps the directory object beyond this method, while its copy is still running; the
        // local pointer ends with the try block.
        _sourceFolders.push_back(folder);
        const std::weak_ptr<bool> alive = _alive;
        folder->Copy(files, [this, alive, application, source, next](bool) {
            // A failed copy leaves its folder incomplete and the extraction goes on.
            if (!alive.expired())
                ORU_LOG_DEBUG(_logger, "Files extracted from " << source << " copied");
            // Outside the check above, so the loop moves on even when the command is gone.
            next(application);
        });
    } catch (const std::exception& error) {
        // Reported once every source has been seen; the loop goes on meanwhile.
        ORU_LOG_ERROR(_logger, "Files of " << source << " not copied: " << error.what());
        // Keeps the first message: if the second and fourth sources throw, the result carries the
        // text of the second. The text is copied, since the exception ends with this handler.
        if (!_copyFailure)
            _copyFailure = error.what();
        next(application);
    }
}

void ExtractLogsCommand::Archive(const std::shared_ptr<Extraction>& extraction)
{
    // Logged where it happened.
    if (_copyFailure)
        return Finish(extraction, ErrorResult(*_copyFailure));
    try {
        const std::weak_ptr<bool> alive = _alive;
        // The slash is added because the packing step joins folder and name directly. Its callback
        // is expected during this call: afterwards either a result has been reported or the
        // drive's copy is running, and the check below treats neither as a failure. That check
        // reads the shared run state first, so a command released by its callback is not touched
        // when a result is out.
        _archive.Create(extraction->parent + "/", extraction->stamp, [this, alive, extraction] {
            if (!alive.expired())
                OnArchived(extraction);
        });
        // An archive step that never called back still ends the extraction.
        if (!extraction->reported && !extraction->copying)
            Finish(extraction, ErrorResult(NoArchiveMessage));
    } catch (const std::exception& error) {
        Fail(extraction, error);
    }
}

void ExtractLogsCommand::OnArchived(const std::shared_ptr<Extraction>& extraction)
{
    // An archive callback that comes after the run was closed finds the private folder removed, so
    // it must not start a copy.
    if (extraction->reported)
        return;
    const auto archive = _files.Create(extraction->ArchivePath(), false);
    // A failed tar arrives here as a missing file, because the packing step removes its unfinished
    // archive. An existing file of 0 bytes gets its own message, and from 1 byte on the archive
    // goes to the drive.
    if (!archive->Exists())
        return Finish(extraction, ErrorResult(NoArchiveMessage));
    if (archive->Size() == 0)
        return Finish(extraction, ErrorResult(EmptyArchiveMessage));
    ORU_LOG_DEBUG(_logger, "Extracting logs to USB");
    try {
        // Copied as a file, never held in memory whole; the drive checks its room first.
        const std::weak_ptr<bool> alive = _alive;
        // Set before the call, because the callback may run inside Copy; set afterwards, it would
        // overwrite the false written there.
        extraction->copying = true;
        _usbDrive.Copy({archive}, [this, alive, extraction](bool copied) {
            if (alive.expired())
                return;
            extraction->copying = false;
            if (!copied)
                return Finish(extraction, ErrorResult(NotCopiedMessage));
            RequestResult result;
            result.SetState(RequestState::Success);
            Finish(extraction, result);
        });
    } catch (const std::exception& error) {
        // No callback is awaited after a throw, so the run is closed here with the exception's
        // text.
        extraction->copying = false;
        Fail(extraction, error);
    }
}

// The log gets more than the result: a BaseException is written with its origin, such as "no room
// a.cpp:12 in Pack", while the result carries just "no room". Other exceptions have their message
// alone in both.
void ExtractLogsCommand::Fail(const std::shared_ptr<Extraction>& extraction, const std::exception& error)
{
    if (const auto* base = dynamic_cast<const Oru::Wy::Core::BaseException*>(&error))
        ORU_LOG_ERROR(_logger, *base);
    else
        ORU_LOG_ERROR(_logger, error.what());
    Finish(extraction, ErrorResult(error.what()));
}

// The single exit for a run that got past the drive check. The order matters: close the run, clean
// up, leave the removed folder, then report, because the callback may release the command and
// nothing here may use it afterwards.
void ExtractLogsCommand::Finish(const std::shared_ptr<Extraction>& extraction, const RequestResult& result)
{
    if (extraction->reported)
        return;
    extraction->reported = true;
    _sourceFolders.clear();
    if (!extraction->parent.empty()) {
        // The archive, the archive folder and what is left of the copies go with the private
        // folder; links inside it are removed, never followed.
        std::error_code ignored;
        // The overload with an error code does not throw on file system errors, so a folder that
        // cannot be removed does not replace the result of the extraction.
        std::filesystem::remove_all(extraction->parent, ignored);
    }
    // The packing step made the private folder the working folder of the process; without this
    // change the process would stay in a folder that no longer exists.
    static_cast<void>(QDir::setCurrent(QString::fromStdString(_temporaryFolder)));
    Report(result);
}

void ExtractLogsCommand::Report(const RequestResult& result)
{
    // Taken before the callback and kept on the stack, so it can still be asked once the command
    // is gone.
    const std::weak_ptr<bool> alive = _alive;
    _callback(result);
    // The callback may have released the command.
    if (!alive.expired())
        emit Event.Emitted(this, true);
}

} // namespace Oru::Quellan::Infrastructure
