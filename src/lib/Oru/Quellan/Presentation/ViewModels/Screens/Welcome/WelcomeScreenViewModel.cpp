// The launcher's welcome screen: the network addresses, the dialogs and the connect-and-update flow.
#include "Oru/Quellan/Presentation/ViewModels/Screens/Welcome/WelcomeScreenViewModel.h"

#include "Oru/Brelo/Workstation.h"
#include "Oru/Quellan/Infrastructure/FileConfigurationNetworkSettingsSerialization.h"
#include "Oru/Wy/Core/ExceptionLogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Qml/Core/QmlContext.h"
#include "Oru/Wy/Qt/Core/Files/ReplaceFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QQmlContext>

#include <filesystem>
#include <iostream>
#include <system_error>

namespace Oru::Quellan::Presentation {

namespace {

// Serves both to find old entries in the hosts file and to write the new one, so the two cannot
// drift apart.
const char* const HostName = ORU_WORKSTATION_HOST;
const QString UpdatingTitle = QStringLiteral("Updating Redize Zovar");

QString ToQString(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// Wraps the steps of the connect-and-update flow that run as slots or callbacks. Qt does not
// support exceptions leaving a slot, so a std::exception ends here in the error dialog and the
// log; other types pass through. The body runs at once, which is why callers may capture their
// parameters by reference.
template <typename Body>
void WelcomeScreenViewModel::Guarded(Body&& body)
{
    try {
        body();
    } catch (const std::exception&) {
        OnFlowException(std::current_exception());
    }
}

WelcomeScreenViewModel::WelcomeScreenViewModel(Oru::Wy::Core::NetworkSettings& settings, IScreensStackViewModel& stack,
                                               Oru::Quellan::Domain::IVersions& versions,
                                               Oru::Quellan::Domain::IApplicationUpdateService& service,
                                               Oru::Quellan::Domain::IOperatingSystemUpdate& osUpdate,
                                               Oru::Wy::Core::ILoggerFactory& loggerFactory,
                                               Oru::Quellan::Infrastructure::NetworkCardConfigurator& configurator,
                                               const std::string& hostsPath, const std::string& configurationFolder)
    : ScreenViewModel(stack),
      _settings(settings),
      _versions(versions),
      _service(service),
      _osUpdate(osUpdate),
      _loggerFactory(loggerFactory),
      _configurator(configurator),
      _hostsPath(hostsPath),
      _configurationFolder(configurationFolder),
      _configuration(settings),
      _installationDialog(versions, service, loggerFactory),
      _logger(loggerFactory.Create("WelcomeScreenViewModel")),
      _installLogger(loggerFactory.Create("install"))
{
    // Without a root context the view model still works; it is just not visible to QML.
    if (QQmlContext* context = Oru::Wy::Qml::Core::QmlContext::Get()) {
        context->setContextProperty("welcomeScreenViewModel", this);
        // Empty texts give QML bindings something to resolve until OnVersionsChanged puts in the
        // real versions.
        context->setContextProperty("pmxWynVersion", QString(""));
        context->setContextProperty("osVersion", QString(""));
    }
    _toolBar.SetMenuVisible(false);

    using Oru::Quellan::Domain::IApplicationUpdateService;
    using Oru::Quellan::Domain::IOperatingSystemUpdate;
    using Oru::Quellan::Domain::IVersions;
    // Must be written with QObject:: because this class has its own connect(), which hides the
    // inherited one.
    QObject::connect(&_versions, &IVersions::VersionsChanged, this, &WelcomeScreenViewModel::OnVersionsChanged);
    QObject::connect(&_service, &IApplicationUpdateService::UpdateFailure, this,
                     &WelcomeScreenViewModel::OnUpdateFailure);
    QObject::connect(&_service, &IApplicationUpdateService::VersionDownloaded, this,
                     &WelcomeScreenViewModel::UpdateApp);
    QObject::connect(&_service, &IApplicationUpdateService::Progress, this, &WelcomeScreenViewModel::OnProgress);
    QObject::connect(&_service, &IApplicationUpdateService::Success, this, &WelcomeScreenViewModel::OnSuccess);
    QObject::connect(&_updateDialog, &UpdateDialogViewModel::accepted, this,
                     &WelcomeScreenViewModel::OnUpdateDialogConfirmClicked);
    QObject::connect(&_osUpdate, &IOperatingSystemUpdate::Error, this, &WelcomeScreenViewModel::OnUpdateOsError);
    QObject::connect(&_osUpdate, &IOperatingSystemUpdate::ConnectionError, this,
                     &WelcomeScreenViewModel::OnConnectionFailure);
    QObject::connect(&_installationDialog, &InstallationDialogViewModel::Cancel, this,
                     &WelcomeScreenViewModel::OnConnectionCancelled);

    // Comes after the connections, as a VersionsChanged raised during this call would otherwise
    // find no receiver.
    _versions.SyncInstalled();
}

WelcomeScreenViewModel::~WelcomeScreenViewModel() = default;

void WelcomeScreenViewModel::SetUp()
{
    // Loads the address fields from the settings; edits not yet saved are lost.
    _configuration.Initialize();
}

QString WelcomeScreenViewModel::component() const
{
    return QStringLiteral("qrc:/qt-project.org/imports/Oru/Quellan/Screens/Welcome/WelcomeScreen.qml");
}

void WelcomeScreenViewModel::OnVersionsChanged()
{
    Guarded([this] {
        const std::string os = _versions.InstalledOsVersion().ToString();
        const std::string application = _versions.InstalledAppVersion().ToString();
        ORU_LOG_INFO(_logger, "Current OS version: " << os);
        ORU_LOG_INFO(_logger, "PMX-WYN version: " << application);
        if (QQmlContext* context = Oru::Wy::Qml::Core::QmlContext::Get()) {
            context->setContextProperty("pmxWynVersion", ToQString(application));
            context->setContextProperty("osVersion", ToQString(os));
        }
        // Set after the two context properties, so that the versions are in place when QML reacts
        // to ReadyChanged. Nothing in these methods sets it back to false.
        _ready = true;
        emit ReadyChanged();
    });
}

// Takes the typed addresses into the settings, writes them to the configuration folder and
// reconfigures the network card if needed. The caller learns only true or false; for a
// std::exception, an error dialog is already showing by then.
bool WelcomeScreenViewModel::Save()
{
    try {
        ORU_LOG_DEBUG(_logger, "Current IP configuration: { " << _settings.ToString() << " }");
        // Copied before `_configuration.Save()` changes `_settings` in place; afterwards there
        // would be nothing left to compare with.
        const Oru::Wy::Core::IpAddress local = _settings.local;
        const Oru::Wy::Core::IpAddress gateway = _settings.defaultGateway;
        const Oru::Wy::Core::IpAddress mask = _settings.subnetMask;
        _configuration.Save();
        Oru::Quellan::Infrastructure::FileConfigurationNetworkSettingsSerialization(_configurationFolder)
            .Write(_settings);
        // The file is written every time, but the card is touched only when one of its own three
        // values changed. A new workstation address alone does not reconfigure it.
        if (_settings.local != local || _settings.subnetMask != mask || _settings.defaultGateway != gateway) {
            ORU_LOG_DEBUG(_logger, "IP configuration updated to: " << _settings.ToString());
            _configurator.Configure(_settings);
        }
        return true;
    } catch (const std::exception& e) {
        ORU_LOG_ERROR(_logger, "Unable to update IP address : " << e.what());
        ShowConnectionError();
    } catch (...) {
        if (_logger)
            Oru::Wy::Core::ExceptionLogger::LogStack(*_logger, std::current_exception(), __FILE__, __LINE__);
    }
    return false;
}

// Makes the workstation's host name resolve to `address`: copies the hosts file without the lines
// that hold the name and appends one new line. Errors are logged and not reported, so the
// connection attempt goes on without the entry.
void WelcomeScreenViewModel::CreateHostname(const Oru::Wy::Core::IpAddress& address) const
{
    namespace fs = std::filesystem;
    // ReplaceFile never follows a link: the link's target is what gets replaced.
    std::string target = _hostsPath;
    std::error_code error;
    // symlink_status looks at the link itself, not at its target. A missing file is no link and
    // goes on to be created below.
    if (fs::is_symlink(fs::symlink_status(_hostsPath, error))) {
        // canonical needs an existing target, so a dangling link ends here with an error instead
        // of being replaced by a plain file.
        const fs::path resolved = fs::canonical(_hostsPath, error);
        if (error) {
            ORU_LOG_ERROR(_logger, "Unable to resolve the link " << _hostsPath << " : " << error.message());
            return;
        }
        target = resolved.string();
    }

    // Opened for reading and writing, as the rewrite needs; a missing file is created with
    // the usual permissions, which the replacement keeps.
    QFile file(QString::fromStdString(target));
    if (!file.open(QIODevice::ReadWrite)) {
        ORU_LOG_ERROR(_logger, "Unable to open " << target << " : " << file.errorString().toStdString());
        return;
    }
    const QByteArray original = file.readAll();
    const bool readFailed = file.error() != QFileDevice::NoError;
    file.close();
    // Going on after a partial read would write back a file that lacks the lines not read.
    if (readFailed) {
        ORU_LOG_ERROR(_logger, "Unable to read " << target << " : " << file.errorString().toStdString());
        return;
    }

    std::string content;
    const std::string text = original.toStdString();
    std::string::size_type start = 0;
    // Splits at '\n' and accepts a last line without one: for "a\nb", `start` goes 0, 2, 4 and the
    // loop ends past size 3. For "a\n" it ends at 2, so no extra empty line is added.
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Drops the carriage return, so a file with CRLF line ends is written back with LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::cout << line << '\n';
        // A line goes if the name occurs anywhere in it, comments included. Repeated connections
        // therefore leave one entry instead of piling them up.
        if (line.find(HostName) == std::string::npos)
            content += line + '\n';
    }
    std::cout.flush();
    content += address.ToString() + ' ' + HostName + '\n';

    try {
        Oru::Wy::Qt::Core::ReplaceFile(target, content);
    } catch (const std::exception& e) {
        ORU_LOG_ERROR(_logger, "Unable to write " << target << " : " << e.what());
    }
}

void WelcomeScreenViewModel::connect()
{
    // Keeps a second flow from starting over one that is still showing a dialog; the notice is not
    // covered by AnyDialogVisible and is asked separately.
    if (AnyDialogVisible() || _osUpdateNotice.IsVisible())
        return;
    Guarded([this] {
        ORU_LOG_INFO(_logger, "Connecting...");
        // Save has already informed the user or the log, so nothing is shown here.
        if (!Save())
            return;
        // The flow keeps its own copy: retries, messages and InitUpdate use this address even if
        // the settings change meanwhile.
        _workstation = _settings.workstation;
        if (_workstation.IsEmpty()) {
            ORU_LOG_ERROR(_logger, "No workstation address");
            ShowConnectionError();
            return;
        }
        // The OS updater needs the address before CheckForUpdate or Install is called on it later
        // in the flow.
        _osUpdate.SetServerIp(_workstation);
        CreateHostname(_workstation);
        _installationDialog.setLoading(true);
        _installationDialog.show(_versions.HasApplication() ? QStringLiteral("Checking version")
                                                            : QStringLiteral("Connecting to workstation..."),
                                 ToQString("Connecting to " + _workstation.ToString()));
        // Each new connection gets the full number of attempts.
        _attempts = 0;
        InnerConnect();
    });
}

void WelcomeScreenViewModel::InnerConnect()
{
    // Counted before the check starts, so OnConnectionFailure sees the number of attempts made,
    // this one included.
    ++_attempts;
    try {
        // The answer may come after the screen is destroyed. QPointer turns null then, where a
        // captured `this` would dangle; the later steps of the flow do the same.
        QPointer<WelcomeScreenViewModel> self(this);
        _service.CheckConnection([self](bool reachable) {
            if (self)
                self->OnConnectionChecked(reachable);
        });
    } catch (...) {
        // Kept aside first, because OnConnectionFailure may already run further attempts before
        // the error is logged.
        const std::exception_ptr error = std::current_exception();
        OnConnectionFailure("failed to connect to " + _workstation.ToString());
        if (_logger)
            Oru::Wy::Core::ExceptionLogger::LogStack(*_logger, error, __FILE__, __LINE__);
    }
}

void WelcomeScreenViewModel::OnConnectionChecked(bool reachable)
{
    Guarded([this, reachable] {
        if (!reachable) {
            OnConnectionFailure("failed to connect to " + _workstation.ToString());
            return;
        }
        QPointer<WelcomeScreenViewModel> self(this);
        // The available versions must be read before the decisions that follow, since UpdateApp
        // compares them with the installed ones.
        _versions.SyncAvailable([self] {
            if (self)
                self->OnAvailableVersionsRead();
        });
    });
}

void WelcomeScreenViewModel::OnAvailableVersionsRead()
{
    Guarded([this] {
        QPointer<WelcomeScreenViewModel> self(this);
        _osUpdate.CheckForUpdate([self](bool needed) {
            if (self)
                self->OnUpdateDecision(needed);
        });
    });
}

void WelcomeScreenViewModel::OnUpdateDecision(bool needed)
{
    Guarded([this, needed] {
        // The OS goes first: the application is compared and updated only when no OS update is
        // needed.
        if (!needed) {
            // Hands over the address before UpdateApp, whose Update call may start the installing
            // child with it.
            _service.InitUpdate(_workstation);
            UpdateApp();
            return;
        }
        QPointer<WelcomeScreenViewModel> self(this);
        // Nothing is installed yet; StartOsInstallation runs when the notice calls back.
        _osUpdateNotice.Show([self] {
            if (self)
                self->StartOsInstallation();
        });
    });
}

void WelcomeScreenViewModel::StartOsInstallation()
{
    Guarded([this] {
        _installationDialog.hideButton();
        _installationDialog.setLoading(true);
        _installationDialog.show(QStringLiteral("Redize Zovar OS update"), QStringLiteral("Downloading..."));
        // The call gives no result to check here; failures come as the Error and ConnectionError
        // signals connected in the constructor.
        _osUpdate.Install();
    });
}

// Reached from a failed check and from the OS updater's ConnectionError. Either way the flow
// restarts at the connection check and uses up the same count of attempts.
void WelcomeScreenViewModel::OnConnectionFailure(const std::string& errorMessage)
{
    Guarded([this, &errorMessage] {
        ORU_LOG_ERROR(_installLogger, errorMessage << " (retry = " << _attempts << ")");
        // With a limit of 3, the failures of attempts 1 and 2 try again at once and the third
        // shows the error. If a check fails before it returns, the attempts nest on the stack, so
        // the limit also bounds the depth.
        if (_attempts < _attemptLimit) {
            InnerConnect();
            return;
        }
        ShowConnectionError();
    });
}

// Chooses one of three ways: install without asking, start the application, or ask the user first.
// It also runs when the service emits VersionDownloaded.
void WelcomeScreenViewModel::UpdateApp()
{
    Guarded([this] {
        const Oru::Wy::Core::Version available = _versions.AvailableAppVersion();
        const Oru::Wy::Core::Version installed = _versions.InstalledAppVersion();
        const std::string availableText = available.ToString();
        const std::string installedText = installed.ToString();
        // A zero version stands for an application that is not installed or whose version could
        // not be read, so there is no current version to show in a question.
        if (installed == Oru::Wy::Core::Version::Zero()) {
            ORU_LOG_INFO(_installLogger, "No version on Devire, installing " << availableText);
            _installationDialog.show(UpdatingTitle, QStringLiteral("Updating, please wait..."));
            _service.Update();
            return;
        }
        if (_service.SameVersions()) {
            ORU_LOG_INFO(_installLogger, "Same versions: " << installedText);
            _installationDialog.StartApplication();
            return;
        }
        // Kept for the time the question is open; the log line after the confirmation uses the
        // available version.
        _availableVersion = availableText;
        _currentVersion = installedText;
        ORU_LOG_INFO(_installLogger,
                     "Different version: available(" << availableText << "), current(" << installedText << ")");
        // Closed first, so that the question does not share the screen with the progress dialog.
        _installationDialog.close();
        _updateDialog.show(QStringLiteral("Redize Zovar update required"),
                           ToQString("Different version on Workstation & Redize Zovar.\n(Workstation " + availableText
                                     + " - Redize Zovar " + installedText + ")"));
    });
}

void WelcomeScreenViewModel::OnUpdateDialogConfirmClicked()
{
    Guarded([this] {
        ORU_LOG_INFO(_logger, "Updating...");
        ORU_LOG_INFO(_installLogger, "Updating version to " << _availableVersion);
        _updateDialog.close();
        _installationDialog.show(UpdatingTitle, QStringLiteral("Updating, please wait..."));
        // Returns before the update is done; the outcome arrives through OnSuccess or
        // OnUpdateFailure.
        _service.Update();
    });
}

void WelcomeScreenViewModel::OnProgress(const std::string& message)
{
    Guarded([this, &message] {
        ORU_LOG_DEBUG(_installLogger, message);
        // Shows the dialog again for each message, which replaces the text of the one before.
        _installationDialog.show(UpdatingTitle, ToQString(message));
    });
}

void WelcomeScreenViewModel::OnSuccess()
{
    // Only logs; no dialog is opened or closed by this slot.
    ORU_LOG_INFO(_logger, "Update successful!");
}

void WelcomeScreenViewModel::OnUpdateFailure(const std::string& errorMessage)
{
    Guarded([this, &errorMessage] {
        // The technical message goes to the log only, while the user gets a fixed text.
        ORU_LOG_ERROR(_installLogger, errorMessage);
        _installationDialog.close();
        _errorDialog.show(QStringLiteral("Update Failed"),
                          QStringLiteral("The Redize Zovar wasn't updated. Please try again."));
    });
}

void WelcomeScreenViewModel::OnUpdateOsError()
{
    Guarded([this] {
        // The progress dialog is closed before the error opens, as in OnUpdateFailure.
        _installationDialog.close();
        _errorDialog.show(QStringLiteral("OS Update Failed"),
                          QStringLiteral("The Redize Zovar OS wasn't updated. Please try again."));
    });
}

void WelcomeScreenViewModel::OnConnectionCancelled()
{
    Guarded([this] {
        ORU_LOG_ERROR(_installLogger, "Connection cancelled");
        _osUpdate.Cancel();
        _installationDialog.close();
    });
}

void WelcomeScreenViewModel::accessMaintenance()
{
    if (AnyDialogVisible())
        return;
    ORU_LOG_DEBUG(_logger, "Accessing Maintenance application");
    // Only ends the event loop: exec() returns 8 to its caller, and code after this call would
    // still run.
    QCoreApplication::exit(8);
}

bool WelcomeScreenViewModel::AnyDialogVisible() const
{
    // Leaves out the OS update notice, so a caller that must respect it has to test it as
    // connect() does.
    return _installationDialog.visible() || _updateDialog.visible() || _errorDialog.visible();
}

// Shared end of the failed ways through the flow. It leaves the error dialog open, which blocks
// connect() until the user closes it.
void WelcomeScreenViewModel::ShowConnectionError()
{
    _installationDialog.close();
    _errorDialog.show(QStringLiteral("Unable to connect"), QStringLiteral("Could not reach Workstation."));
}

// Called from the catch block of Guarded. The user is told first and the log written second; an
// exception thrown in here would leave Guarded.
void WelcomeScreenViewModel::OnFlowException(const std::exception_ptr& error)
{
    ShowConnectionError();
    if (_logger)
        Oru::Wy::Core::ExceptionLogger::LogStack(*_logger, error, __FILE__, __LINE__);
}

} // namespace Oru::Quellan::Presentation
