// The launcher's composition root: every service and view model wired once, the welcome screen shown, the hand-over files written.
#pragma once

#include "ProgramPaths.h"

#include "Oru/Quellan/Domain/IApplicationOptions.h"
#include "Oru/Quellan/Infrastructure/Communication/NetworkCardConfigurator.h"
#include "Oru/Quellan/Infrastructure/FileSystem/FirstUsbDrive.h"
#include "Oru/Quellan/Infrastructure/Logs/CompressedLogs.h"
#include "Oru/Quellan/Infrastructure/Logs/ExtractLogsCommandFactory.h"
#include "Oru/Quellan/Infrastructure/Logs/LocalDumps.h"
#include "Oru/Quellan/Infrastructure/Logs/LocalLogs.h"
#include "Oru/Quellan/Infrastructure/OperatingSystemUpdate.h"
#include "Oru/Quellan/Infrastructure/ProgressUpdate.h"
#include "Oru/Quellan/Infrastructure/Services/ApplicationUpdateService.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/ExtractLogsViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Screens/Welcome/WelcomeScreenViewModelFactory.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/ApplicationViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/ScreensStackViewModel.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Network/NetworkSettings.h"
#include "Oru/Wy/Core/Threading/PendingTaskFactory.h"
#include "Oru/Wy/Core/Threading/PendingTasks.h"
#include "Oru/Wy/Core/Threading/TimerFactory.h"
#include "Oru/Wy/Core/Version.h"
#include "Oru/Wy/Qt/Core/Files/DirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/FileFactory.h"
#include "Oru/Wy/Qt/Core/Files/FileWatcherFactory.h"
#include "Oru/Wy/Qt/Core/Files/TextFileFactory.h"
#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include <memory>
#include <string>

class QQmlApplicationEngine;

namespace Oru::Quellan {

// Made by main after the QML engine exists and its root context is stored
// (QmlContext::Set): the view models publish themselves while they are built.
// Main thread only; every service reports through its event loop.
class Application
{
public:
    // The logger factory and the options must outlive the root; the engine is not used.
    Application(Oru::Wy::Core::ILoggerFactory& loggerFactory, Oru::Quellan::Domain::IApplicationOptions& options,
                QQmlApplicationEngine& engine, const ProgramPaths& paths = {});
    ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Once, after the QML window is loaded: serial.txt written (the serial-number read
    // waits for i2cdump up to 30 s), the version line, the network settings, the welcome
    // screen shown.
    void Initialize();
    // The installed panel-application version as the update service holds it now.
    Oru::Wy::Core::Version GetVersion();
    // Once, with the event loop's exit code: with 1 serverip.txt and controller.txt for
    // the panel application; then the stop line.
    void OnExit(int exitCode);

private:
    void InitializeNetwork();
    void SaveOptionFiles();
    // Replaces the configuration folder's file with exactly `content`; a failure logs
    // "Cannot save " + `description` at Warning and nothing else.
    void SaveOption(const std::string& fileName, const std::string& content, const std::string& description);
    void Cleanup();

    const ProgramPaths _paths;
    // For the hand-over at the end; the view models hold it too.
    Oru::Quellan::Domain::IApplicationOptions& _options;
    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    Oru::Wy::Core::NetworkSettings _networkSettings;
    Oru::Quellan::Presentation::ScreensStackViewModel _screensStack;
    Oru::Wy::Qt::Core::TextFileFactory _textFiles;
    Oru::Wy::Qt::Core::FileWatcherFactory _fileWatchers;
    Oru::Quellan::Infrastructure::ProgressUpdate _progress;
    // Given _directories before it is built: it only keeps the reference meanwhile.
    Oru::Quellan::Infrastructure::ApplicationUpdateService _updateService;
    Oru::Quellan::Infrastructure::OperatingSystemUpdate _osUpdate;
    // Given _processes before it is built: it only keeps the reference meanwhile.
    Oru::Quellan::Infrastructure::NetworkCardConfigurator _networkCard;
    Oru::Quellan::Presentation::WelcomeScreenViewModelFactory _welcomeScreens;
    std::unique_ptr<Oru::Quellan::Presentation::ApplicationViewModel> _applicationViewModel;
    Oru::Wy::Core::TimerFactory _timers;
    Oru::Wy::Core::PendingTaskFactory _pendingTaskFactory;
    Oru::Wy::Core::PendingTasks _pendingTasks;
    Oru::Wy::Qt::Core::ProcessFactory _processes;
    Oru::Wy::Qt::Core::FileFactory _files;
    Oru::Wy::Qt::Core::DirectoryFactory _directories;
    Oru::Quellan::Infrastructure::LocalLogs _localLogs;
    Oru::Quellan::Infrastructure::LocalDumps _localDumps;
    Oru::Quellan::Infrastructure::CompressedLogs _compressedLogs;
    Oru::Quellan::Infrastructure::FirstUsbDrive _usbDrive;
    Oru::Quellan::Infrastructure::ExtractLogsCommandFactory _extractLogsCommands;
    Oru::Quellan::Presentation::ExtractLogsViewModel _extractLogsViewModel;
};

} // namespace Oru::Quellan
