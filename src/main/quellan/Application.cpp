// The launcher's composition root: every service and view model wired once, the welcome screen shown, the hand-over files written.
#include "Application.h"

#include "Oru/Quellan/Infrastructure/FileConfigurationNetworkSettingsSerialization.h"
#include "Oru/Quellan/Infrastructure/NetworkSettingsSelection.h"
#include "Oru/Quellan/Infrastructure/SerialNumberReader.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Logging/LoggingManager.h"
#include "Oru/Wy/Qt/Core/Files/ReplaceFile.h"

#include <exception>
#include <sstream>
#include <vector>

namespace Oru::Quellan {

// Wires the launcher's services by passing references between members, then runs its start and
// end. Members are built in the header's declaration order, whatever the order of this list, so
// some constructors receive references to members not built yet and may only store them.
// Initialize then writes the serial number, loads the network settings and shows the welcome
// screen; OnExit writes the remaining files when the exit code is 1. A file that cannot be saved
// is logged and does not stop the sequence.
Application::Application(Oru::Wy::Core::ILoggerFactory& loggerFactory,
                         Oru::Quellan::Domain::IApplicationOptions& options, QQmlApplicationEngine& /*engine*/,
                         const ProgramPaths& paths)
    : _paths(paths),
      _options(options),
      _logger(loggerFactory.Create("Application")),
      _networkSettings(),
      _progress(_fileWatchers, loggerFactory, paths.temporaryFolder + "progress.txt"),
      _updateService(_directories, _progress, loggerFactory),
      _osUpdate(loggerFactory, _updateService),
      _networkCard(loggerFactory, _processes),
      _welcomeScreens(_screensStack, _updateService, _updateService, _osUpdate, loggerFactory, _networkCard,
                      paths.hostsFile, paths.configurationFolder),
      _pendingTaskFactory(_timers, loggerFactory),
      _pendingTasks(_pendingTaskFactory, loggerFactory),
      _processes(_pendingTasks, loggerFactory),
      _directories(_files, loggerFactory, _processes),
      _localLogs(_directories.Create(paths.logFolder)),
      _localDumps(_directories, paths.crashFolder),
      _compressedLogs(_files, _directories, _processes, loggerFactory),
      _usbDrive(_files, loggerFactory, _processes, paths.mediaFolder),
      _extractLogsCommands(_localLogs, _localDumps, _directories, loggerFactory, _compressedLogs, _files, _usbDrive,
                           Oru::Quellan::Infrastructure::ExtractLogsCommand::DefaultPreviousVersionFile,
                           paths.temporaryFolder),
      _extractLogsViewModel(_extractLogsCommands, _timers)
{
    // Made in the body, when all the other members already exist.
    _applicationViewModel = std::make_unique<Oru::Quellan::Presentation::ApplicationViewModel>(options);
}

Application::~Application()
{
    // Runs before the members are destroyed, so the logger can still be used.
    Cleanup();
}

void Application::Initialize()
{
    // Blocks until the reader returns, so the welcome screen appears only after that.
    const std::string serial = Oru::Quellan::Infrastructure::SerialNumberReader(_processes).GetSerialNumber();
    SaveOption("serial.txt", serial, "Serial number");
    const Oru::Wy::Core::Version version = GetVersion();
    ORU_LOG_INFO(Oru::Wy::Core::LoggingManager::GetLoggerPtr("version"),
                 "PmxWYN " << version.ToString() << " remote serial number: " << serial);
    // Has to come before the welcome screen, which is created from the settings loaded here.
    InitializeNetwork();
    _welcomeScreens.Create(_networkSettings)->Display();
}

Oru::Wy::Core::Version Application::GetVersion()
{
    return _updateService.InstalledAppVersion();
}

void Application::OnExit(int exitCode)
{
    // Only exit code 1 hands over to the panel application; any other code leaves serverip.txt and
    // controller.txt untouched.
    if (exitCode == 1) {
        ORU_LOG_DEBUG(_logger, std::boolalpha << _options);
        SaveOptionFiles();
    }
    ORU_LOG_INFO(_logger, "Quellan: STOPPING");
}

void Application::InitializeNetwork()
{
    Oru::Wy::Core::NetworkSettings settings{};
    Oru::Quellan::Infrastructure::FileConfigurationNetworkSettingsSerialization(_paths.configurationFolder)
        .Read(settings);
    // The selection takes shared pointers, hence the copy; the settings read from the
    // configuration folder are the only candidate.
    const std::vector<std::shared_ptr<Oru::Wy::Core::NetworkSettings>> candidates{
        std::make_shared<Oru::Wy::Core::NetworkSettings>(settings)};
    _networkSettings = Oru::Quellan::Infrastructure::NetworkSettingsSelection(candidates).GetSettings();
}

void Application::SaveOptionFiles()
{
    // Relies on Initialize having run: until then _networkSettings holds only its default value.
    SaveOption("serverip.txt", _networkSettings.workstation.ToString(), "workstation IP");
    SaveOption("controller.txt", _options.GetControllerOptions(), "controller");
}

void Application::SaveOption(const std::string& fileName, const std::string& content,
                             const std::string& description)
{
    // Each file is tried on its own, so a failure with serverip.txt does not keep controller.txt
    // from being written.
    try {
        // The folder and the name are simply joined, so the configured folder must end with a
        // separator: "/data/" and "serial.txt" give "/data/serial.txt".
        Oru::Wy::Qt::Core::ReplaceFile(_paths.configurationFolder + fileName, content);
    } catch (const std::exception&) {
        ORU_LOG_WARNING(_logger, "Cannot save " << description);
    }
}

void Application::Cleanup()
{
    ORU_LOG_TRACE(_logger, "CLEANUP");
}

} // namespace Oru::Quellan
