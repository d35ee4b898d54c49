// One package file: unpacked into the working folder, its scripts run, its data unpacked, its record written.
#include "Oru/Brelo/Infra/Packages/BreloFile.h"

#include "Oru/Brelo/Infra/Packages/IInstalledPackagesMetadata.h"
#include "Oru/Brelo/Infra/Packages/IShellScript.h"
#include "Oru/Brelo/Infra/Packages/ITarFile.h"
#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Serialization/Json/ISerializedObject.h"
#include "Oru/Wy/Core/Serialization/Json/ISerializedObjectsFactory.h"
#include "Oru/Wy/Qt/Core/Files/IDirectory.h"
#include "Oru/Wy/Qt/Core/Files/IDirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/ITextFile.h"
#include "Oru/Wy/Qt/Core/Files/ITextFileFactory.h"
#include "Oru/Wy/Qt/Core/Files/PrivateFiles.h"
#include "Oru/Wy/Qt/Core/Process/IProcess.h"
#include "Oru/Wy/Qt/Core/Process/IProcessFactory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>

namespace Oru::Brelo {

namespace {

// Installs a package in a fixed order: the outer archive is unpacked into the working folder, the
// pre-install script runs, the metadata names the target folder for the inner data archive, the
// post-install script runs, and the record is added. A failing step throws, and Install turns the
// first exception into a false result without undoing the steps before it. All steps share the
// working folder, so Extract must come first and CleanUp last. Extract and ReadMetadata remember
// their success, so a caller may use them before Install without the work being repeated.
constexpr int SyncTimeoutMs = 30000;

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The folder and its missing parents, as "mkdir -p" makes them, each new one with mode 0755
// whatever the creation mask; empty, or the reason of the failure.
std::string MakeFolders(const std::string& folder)
{
    std::string::size_type end = 0;
    while (end != std::string::npos) {
        // The search starts one past the last slash, which skips a leading one: "/opt/app" is
        // handled as "/opt", then "/opt/app". Parts that end in a slash, as from "/opt//app",
        // "/opt/" or "/" alone, name nothing new and are skipped.
        end = folder.find('/', end + 1);
        const std::string part = folder.substr(0, end);
        if (part.empty() || part.back() == '/')
            continue;
        if (mkdir(part.c_str(), 0755) == 0) {
            // The creation mask cuts the mode given to mkdir: under 0077 a 0755 becomes 0700,
            // which chmod puts right. Folders that already exist keep their mode.
            if (chmod(part.c_str(), 0755) != 0)
                return part + " : " + std::strerror(errno);
            continue;
        }
        // Saved at once, because stat may overwrite errno. An existing folder is accepted, also
        // through a link, since stat follows links; anything else in its place is reported as "not
        // a directory" rather than as "file exists".
        const int error = errno;
        struct stat status {};
        if (error != EEXIST || stat(part.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            return part + " : " + std::strerror(error == EEXIST ? ENOTDIR : error);
    }
    return {};
}

} // namespace

BreloFile::BreloFile(Oru::Wy::Qt::Core::IDirectoryFactory& directoryFactory,
                     Oru::Wy::Qt::Core::ITextFileFactory& textFileFactory,
                     Oru::Wy::Core::ISerializedObjectsFactory& objectsFactory, IShellScriptFactory& shellScriptFactory,
                     ITarFileFactory& tarFileFactory, IInstalledPackagesMetadata& installedPackages,
                     Oru::Wy::Qt::Core::IProcessFactory& processFactory, Oru::Wy::Core::ILoggerFactory& loggerFactory,
                     const QString& path, const QString& workingFolder)
    : _directoryFactory(directoryFactory), _textFileFactory(textFileFactory), _objectsFactory(objectsFactory),
      _shellScriptFactory(shellScriptFactory), _tarFileFactory(tarFileFactory), _installedPackages(installedPackages),
      _syncProcess(processFactory.Create(Oru::Wy::Qt::Core::ProcessForwardOutputMode::None)),
      _logger(loggerFactory.Create("BreloFile")), _path(path)
{
    // Made private before the directory object would create it with the default mode.
    std::string problem;
    // A refusal is only logged here, as a constructor that threw would bypass the reporting in
    // Install; Extract repeats the check and throws.
    if (!Oru::Wy::Qt::Core::EnsurePrivateDirectory(Utf8(workingFolder), &problem))
        ORU_LOG_ERROR(_logger, "Refused working folder " << Utf8(workingFolder) << " : " << problem);
    _workingDirectory = _directoryFactory.Create(Utf8(workingFolder));
}

QString BreloFile::WorkingDirectory()
{
    return QStringLiteral("/tmp/brelo/work");
}

bool BreloFile::Install()
{
    bool installed = false;
    try {
        Extract();
        RunPreInstall();
        // Read after the pre-install script, so a metadata.json changed by that script counts,
        // unless ReadMetadata was already called and its result kept.
        const auto metadata = ReadMetadata();
        InstallData(metadata->GetStringProperty("install_dir"));
        RunPostInstall();
        // The record comes last, so that a package whose data or post-install script failed gets
        // no new entry among the installed ones.
        WriteMetadata(metadata);
        installed = true;
    } catch (const std::exception& exception) {
        // BaseException and the standard exceptions of the services alike.
        Fail(exception.what());
    }
    // The results of both steps are ignored and do not alter the outcome of the install. Sync
    // follows the clean-up so that the removal reaches the disk too.
    static_cast<void>(CleanUp());
    Sync();
    return installed;
}

void BreloFile::Extract()
{
    if (_extracted)
        return;
    ORU_LOG_DEBUG(_logger, "Extracting " << Utf8(_path) << " to " << _workingDirectory->Path());
    // Checked before the removal as well, so that nothing is deleted inside a folder that is not
    // private.
    CheckWorkingFolder();
    // What an earlier run left must not pass for a member of this package.
    if (!_workingDirectory->RemoveRecursively())
        throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "Failed to extract " + Utf8(_path));
    // The removal takes the folder itself away, so this second check makes it again with private
    // access before the archive is unpacked into it.
    CheckWorkingFolder();
    if (!_tarFileFactory.Create(_path)->ExtractTo(WorkingPath()))
        throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "Failed to extract " + Utf8(_path));
    // Set only after success, so a call after a failed attempt starts again from the emptied
    // folder.
    _extracted = true;
}

std::shared_ptr<Oru::Wy::Core::ISerializedObject> BreloFile::ReadMetadata()
{
    if (_metadata)
        return _metadata;
    const std::string path = _workingDirectory->Path() + "/" + "metadata.json";
    ORU_LOG_DEBUG(_logger, "Reading package metadata from " << path);
    std::shared_ptr<Oru::Wy::Core::ISerializedObject> metadata =
        _objectsFactory.CreateObject(_textFileFactory.Create(path)->Read());
    // Null and empty objects are refused before the result is kept, so callers may use it without
    // a null check.
    if (!metadata || metadata->IsEmpty())
        throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "Failed to read package metadata from " + path);
    _metadata = metadata;
    return _metadata;
}

void BreloFile::RunPreInstall()
{
    ORU_LOG_DEBUG(_logger, "Running pre install script");
    RunScriptInWorkingDirectory(QStringLiteral("pre-install.sh"));
}

void BreloFile::RunPostInstall()
{
    ORU_LOG_DEBUG(_logger, "Running post install script");
    RunScriptInWorkingDirectory(QStringLiteral("post-install.sh"));
}

void BreloFile::RunScriptInWorkingDirectory(const QString& name)
{
    // The two-argument form of arg fills both places in one pass; chained calls would also replace
    // a "%2" that happened to stand in the working path.
    RunScript(QStringLiteral("%1/%2").arg(WorkingPath(), name));
}

void BreloFile::RunScript(const QString& path)
{
    ORU_LOG_DEBUG(_logger, "Running script: " << Utf8(path));
    // A false result becomes an exception, so a failed pre-install script keeps the data from
    // being unpacked.
    if (!_shellScriptFactory.Create(path)->Execute())
        throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "Failed to run script " + Utf8(path));
}

void BreloFile::InstallData(const std::string& folder)
{
    // The inner archive is a member of the package file, so Extract must have run. With an empty
    // folder no folders are made and the empty path goes to ExtractTo as it is.
    const std::string archive = _workingDirectory->Path() + "/" + "data.tar.gz";
    // A missing install folder is made, so that the data of a package whose scripts ran is never left out.
    if (!folder.empty()) {
        const std::string problem = MakeFolders(folder);
        if (!problem.empty())
            throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "Failed to create install folder " + problem);
    }
    ORU_LOG_DEBUG(_logger, "Extracting: " << archive);
    if (!_tarFileFactory.Create(QString::fromStdString(archive))->ExtractTo(QString::fromStdString(folder)))
        throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "Failed to extract " + archive);
}

void BreloFile::WriteMetadata(const std::shared_ptr<Oru::Wy::Core::ISerializedObject>& metadata)
{
    // The name inside the metadata, not the file name of the package, is the key of the record.
    const std::string name = metadata->GetStringProperty("name");
    ORU_LOG_DEBUG(_logger, "Writing package metadata: " << name);
    _installedPackages.Add(QString::fromStdString(name), metadata);
}

bool BreloFile::CleanUp()
{
    ORU_LOG_DEBUG(_logger, "CleanUp:  " << _workingDirectory->Path());
    return _workingDirectory->RemoveRecursively();
}

void BreloFile::Sync()
{
    ORU_LOG_DEBUG(_logger, "Syncing files");
    // The wait is limited to 30 seconds, and the exit code is dropped because the files are
    // already in place.
    static_cast<void>(_syncProcess->Execute(QStringLiteral("sync"), {}, SyncTimeoutMs, std::string()));
}

void BreloFile::Fail(const std::string& text)
{
    ORU_LOG_ERROR(_logger, text);
    std::cerr << text << "\n";
    std::cerr.flush();
}

QString BreloFile::WorkingPath() const
{
    return QString::fromStdString(_workingDirectory->Path());
}

void BreloFile::CheckWorkingFolder()
{
    std::string problem;
    if (!Oru::Wy::Qt::Core::EnsurePrivateDirectory(_workingDirectory->Path(), &problem))
        throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "Refused working folder " + problem);
}

BreloFileFactory::BreloFileFactory(Oru::Wy::Qt::Core::IDirectoryFactory& directoryFactory,
                                   Oru::Wy::Qt::Core::ITextFileFactory& textFileFactory,
                                   Oru::Wy::Core::ISerializedObjectsFactory& objectsFactory,
                                   IShellScriptFactory& shellScriptFactory, ITarFileFactory& tarFileFactory,
                                   IInstalledPackagesMetadata& installedPackages,
                                   Oru::Wy::Qt::Core::IProcessFactory& processFactory,
                                   Oru::Wy::Core::ILoggerFactory& loggerFactory, const QString& workingFolder)
    : _directoryFactory(directoryFactory), _textFileFactory(textFileFactory), _objectsFactory(objectsFactory),
      _shellScriptFactory(shellScriptFactory), _tarFileFactory(tarFileFactory), _installedPackages(installedPackages),
      _processFactory(processFactory), _loggerFactory(loggerFactory), _workingFolder(workingFolder)
{
}

std::shared_ptr<IBreloFile> BreloFileFactory::Create(const QString& path)
{
    // Each file made here gets the same working folder, and Extract empties it first. Finish with
    // one file before extracting the next, or the second removes what the first unpacked.
    return std::make_shared<BreloFile>(_directoryFactory, _textFileFactory, _objectsFactory, _shellScriptFactory,
                                       _tarFileFactory, _installedPackages, _processFactory, _loggerFactory, path,
                                       _workingFolder);
}

} // namespace Oru::Brelo
