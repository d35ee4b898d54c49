// The launcher's welcome screen: the network addresses, the dialogs and the connect-and-update flow.
#pragma once

#include "Oru/Quellan/Domain/IApplicationUpdateService.h"
#include "Oru/Quellan/Domain/IOperatingSystemUpdate.h"
#include "Oru/Quellan/Domain/IVersions.h"
#include "Oru/Quellan/Infrastructure/Communication/NetworkCardConfigurator.h"
#include "Oru/Quellan/Infrastructure/FileConfiguration.h"
#include "Oru/Quellan/Presentation/ViewModels/Screens/Welcome/NetworkConfigurationViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/ErrorDialogViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/InstallationDialogViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/OSUpdatedNeededDialogViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/UpdateDialogViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/IScreensStackViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/ScreenViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/SettingToolBarViewModel.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Network/IpAddress.h"
#include "Oru/Wy/Core/Network/NetworkSettings.h"
#include "Oru/Wy/Qml/Core/NumericPadViewModel.h"

#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <string>

namespace Oru::Quellan::Presentation {

// Everything runs on the Qt main thread. The service calls return at once and report
// through callbacks and signals from the event loop; Save blocks while the interface is
// restarted and CreateHostname while the hosts file is rewritten. Every callback and slot
// of the flow catches std::exception and shows the error dialog instead.
// Must be owned by a std::shared_ptr made with std::make_shared (see ScreenViewModel).
class WelcomeScreenViewModel : public ScreenViewModel
{
    Q_OBJECT
    Q_PROPERTY(Oru::Quellan::Presentation::NetworkConfigurationViewModel* configuration READ configuration CONSTANT)
    Q_PROPERTY(QObject* settingToolBarViewModel READ settingToolBarViewModel CONSTANT)
    Q_PROPERTY(QObject* installationDialogViewModel READ installationDialogViewModel CONSTANT)
    Q_PROPERTY(QObject* updateDialogViewModel READ updateDialogViewModel CONSTANT)
    Q_PROPERTY(QObject* errorDialogViewModel READ errorDialogViewModel CONSTANT)
    Q_PROPERTY(QObject* numericPadViewModel READ NumPadViewModel CONSTANT)
    Q_PROPERTY(bool ready READ IsReady NOTIFY ReadyChanged)

public:
    // Everything given by reference must outlive the screen. `hostsPath` is the hosts file
    // that maps the workstation's host name, `configurationFolder` (ending with a slash) the
    // folder of launcher.cfg. Calls SyncInstalled on the versions.
    WelcomeScreenViewModel(Oru::Wy::Core::NetworkSettings& settings, IScreensStackViewModel& stack,
                           Oru::Quellan::Domain::IVersions& versions,
                           Oru::Quellan::Domain::IApplicationUpdateService& service,
                           Oru::Quellan::Domain::IOperatingSystemUpdate& osUpdate,
                           Oru::Wy::Core::ILoggerFactory& loggerFactory,
                           Oru::Quellan::Infrastructure::NetworkCardConfigurator& configurator,
                           const std::string& hostsPath = "/etc/hosts",
                           const std::string& configurationFolder = Oru::Quellan::Infrastructure::FileConfiguration::Folder);
    ~WelcomeScreenViewModel() override;

    NetworkConfigurationViewModel* configuration() { return &_configuration; }
    QObject* settingToolBarViewModel() { return &_toolBar; }
    QObject* installationDialogViewModel() { return &_installationDialog; }
    QObject* updateDialogViewModel() { return &_updateDialog; }
    QObject* errorDialogViewModel() { return &_errorDialog; }
    QObject* NumPadViewModel() { return &_numericPad; }
    bool IsReady() const { return _ready; }

    // Loads the address models from the network settings.
    void SetUp() override;
    std::string ToString() override { return "WelcomeScreen"; }
    QString component() const override;

    // Checks the addresses into the settings, writes launcher.cfg and, when the local
    // address, subnet mask or gateway changed, reconfigures the interface. False, with the
    // error dialog shown for a standard exception, when that fails.
    bool Save();
    // Maps the workstation's host name to `address` in the hosts file, as its last line;
    // every other line stays. A file that cannot be read or a link that cannot be resolved
    // is left as it is.
    void CreateHostname(const Oru::Wy::Core::IpAddress& address) const;

    // Saves the settings, maps the workstation and starts the connection check, unless a
    // dialog or the operating-system notice is visible.
    Q_INVOKABLE void connect();
    // Ends the event loop with exit code 8 unless the installation, update or error dialog
    // is visible.
    Q_INVOKABLE void accessMaintenance();

signals:
    void ReadyChanged();

private slots:
    void OnVersionsChanged();
    void OnConnectionFailure(const std::string& errorMessage);
    void OnUpdateFailure(const std::string& errorMessage);
    void OnUpdateDialogConfirmClicked();
    void UpdateApp();
    void OnProgress(const std::string& message);
    void OnSuccess();
    void OnUpdateOsError();
    void OnConnectionCancelled();

private:
    void InnerConnect();
    void OnConnectionChecked(bool reachable);
    void OnAvailableVersionsRead();
    void OnUpdateDecision(bool needed);
    void StartOsInstallation();
    bool AnyDialogVisible() const;
    void ShowConnectionError();
    // Runs `body`; a standard exception closes the installation dialog, shows the error
    // dialog and is logged with its chain.
    template <typename Body>
    void Guarded(Body&& body);
    void OnFlowException(const std::exception_ptr& error);

    Oru::Wy::Core::NetworkSettings& _settings;
    Oru::Quellan::Domain::IVersions& _versions;
    Oru::Quellan::Domain::IApplicationUpdateService& _service;
    Oru::Quellan::Domain::IOperatingSystemUpdate& _osUpdate;
    Oru::Wy::Core::ILoggerFactory& _loggerFactory;
    Oru::Quellan::Infrastructure::NetworkCardConfigurator& _configurator;
    const std::string _hostsPath;
    const std::string _configurationFolder;
    SettingToolBarViewModel _toolBar{nullptr};
    NetworkConfigurationViewModel _configuration;
    Oru::Wy::Qml::Core::NumericPadViewModel _numericPad;
    InstallationDialogViewModel _installationDialog;
    ErrorDialogViewModel _errorDialog{"Ok"};
    UpdateDialogViewModel _updateDialog{"Update", "Cancel"};
    OSUpdatedNeededDialogViewModel _osUpdateNotice;
    std::string _availableVersion;
    std::string _currentVersion;
    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    std::shared_ptr<Oru::Wy::Core::ILogger> _installLogger;
    Oru::Wy::Core::IpAddress _workstation;
    int _attempts = 0;
    const int _attemptLimit = 3;
    bool _ready = false;
};

} // namespace Oru::Quellan::Presentation
