// The package tool's composition root: every service made once, the command words, the run in the event loop.
#pragma once

#include "Oru/Brelo/Infra/Commands/CommandLineParser.h"
#include "Oru/Brelo/Infra/Commands/InitializableBuilderFactory.h"
#include "Oru/Brelo/Infra/DownloadMethods/DownloadMethodFactory.h"
#include "Oru/Brelo/Infra/DownloadMethods/DownloadMethods.h"
#include "Oru/Brelo/Infra/DownloadMethods/DownloadSettings.h"
#include "Oru/Brelo/Infra/Packages/BreloFile.h"
#include "Oru/Brelo/Infra/Packages/DownloadDirectory.h"
#include "Oru/Brelo/Infra/Packages/InstalledPackagesMetadata.h"
#include "Oru/Brelo/Infra/Packages/Package.h"
#include "Oru/Brelo/Infra/Packages/PackageRepository.h"
#include "Oru/Brelo/Infra/Packages/ShellScript.h"
#include "Oru/Brelo/Infra/Packages/StandAlonePackage.h"
#include "Oru/Brelo/Infra/Packages/TarFile.h"
#include "Oru/Hsk/List.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Serialization/Json/JsonObjectsFactory.h"
#include "Oru/Wy/Core/Threading/PendingTaskFactory.h"
#include "Oru/Wy/Core/Threading/PendingTasks.h"
#include "Oru/Wy/Core/Threading/TimerFactory.h"
#include "Oru/Wy/Qt/Core/Files/DirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/FileFactory.h"
#include "Oru/Wy/Qt/Core/Files/TextFileFactory.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializableBuilderFactory.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializationSequence.h"
#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include <QMap>
#include <QObject>

#include <memory>
#include <string>

namespace Oru::Brelo {

class ICommand;
class SyncPackageRepositoryInitialization;
class ClearPackageRepositoryInitialization;
class DetectInstalledPackageRepositoryInitialization;
class UrisFileInitialization;
class WorkstationConnection;

// The fixed paths of the package tool; the defaults are the device's.
struct ProgramPaths
{
    std::string records = "/var/brelo";
    std::string osVersionFile = "/etc/os-version.txt";
    std::string downloadFolder = "/tmp/brelo/download";
    std::string workFolder = "/tmp/brelo/work";
    std::string sdCardUris = "/media/sdcard/brelo/uris.json";
    std::string downloadSettings = DownloadSettings::DefaultPath;
};

// Construction reads the download settings and creates the download and record
// folders; nothing else is read and no network is reached. One command per run.
// Main thread only.
class Program : public QObject
{
    Q_OBJECT

public:
    // The logger factory must outlive the program.
    explicit Program(Oru::Wy::Core::ILoggerFactory& loggerFactory, const ProgramPaths& paths = {});
    ~Program() override;

    // The exit status: 0 when the command passed, -1 when it failed or an exception
    // reached here. Help, version and the parser's refusals end the process inside.
    int Run();

    // `text` with every configured password word replaced by "********".
    QString Masked(QString text) const;

public slots:
    void OnCommandTerminated(bool passed);

private:
    Oru::Wy::Core::ILoggerFactory& _loggerFactory;
    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    CommandLineParser _parser;
    QMap<QString, std::shared_ptr<ICommand>> _commands;
    Oru::Wy::Core::JsonObjectsFactory _objectsFactory;
    Oru::Wy::Core::TimerFactory _timerFactory;
    Oru::Wy::Core::PendingTaskFactory _pendingTaskFactory;
    Oru::Wy::Core::PendingTasks _pendingTasks;
    const DownloadSettings _downloadSettings;
    Oru::Wy::Qt::Core::ProcessFactory _processFactory;
    Oru::Wy::Qt::Core::FileFactory _fileFactory;
    Oru::Wy::Qt::Core::DirectoryFactory _directoryFactory;
    Oru::Wy::Qt::Core::TextFileFactory _textFileFactory;
    DownloadDirectory _downloadDirectory;
    DownloadMethodFactory _downloadMethodFactory;
    std::shared_ptr<DownloadMethods> _downloadMethods;
    std::shared_ptr<WorkstationConnection> _workstationConnection;
    std::shared_ptr<UrisFileInitialization> _urisFileInitialization;
    ShellScriptFactory _shellScriptFactory;
    TarFileFactory _tarFileFactory;
    InstalledPackagesMetadata _installedPackages;
    BreloFileFactory _breloFileFactory;
    PackageFactory _packageFactory;
    StandAlonePackageFactory _standAlonePackageFactory;
    PackageRepository _repository;
    std::shared_ptr<SyncPackageRepositoryInitialization> _syncInitialization;
    std::shared_ptr<ClearPackageRepositoryInitialization> _clearInitialization;
    std::shared_ptr<DetectInstalledPackageRepositoryInitialization> _detectInitialization;
    Oru::Hsk::List<std::shared_ptr<Oru::Wy::Qt::Core::IInitializable>> _offlineSteps;
    std::shared_ptr<Oru::Wy::Qt::Core::InitializationSequence> _offlineSequence;
    Oru::Hsk::List<std::shared_ptr<Oru::Wy::Qt::Core::IInitializable>> _onlineSteps;
    std::shared_ptr<Oru::Wy::Qt::Core::InitializationSequence> _onlineSequence;
    Oru::Wy::Qt::Core::InitializableBuilderFactory _libraryBuilderFactory;
    InitializableBuilderFactory _builderFactory;
};

} // namespace Oru::Brelo
