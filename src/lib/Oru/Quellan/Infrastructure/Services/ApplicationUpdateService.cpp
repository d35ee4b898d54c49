// The versions and the update of the panel application, read and run through the package tool.
#include "Oru/Quellan/Infrastructure/Services/ApplicationUpdateService.h"

#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <cstdio>
#include <utility>

namespace Oru::Quellan::Infrastructure {

namespace {

// How long a start may take before the child counts as not started.
constexpr int StartTimeoutMs = 10000;
// A killed child is reaped at once; this only bounds a child stuck in the kernel.
constexpr int KillTimeoutMs = 1000;

// Both OS kinds leave the switch and share the return below it, so a value outside the enum would
// also give the OS package.
const char* PackageOf(ApplicationUpdateService::Versions kind)
{
    switch (kind) {
    case ApplicationUpdateService::Versions::AvailableApp:
    case ApplicationUpdateService::Versions::InstalledApp:
        return "oru-pmx-wyn-remote";
    case ApplicationUpdateService::Versions::AvailableOs:
    case ApplicationUpdateService::Versions::InstalledOs:
        break;
    }
    return "oru-velmos";
}

// Combines with PackageOf into one command line: AvailableApp gives `version oru-pmx-wyn-remote
// --available`, InstalledOs gives `version oru-velmos --installed`.
const char* FlagOf(ApplicationUpdateService::Versions kind)
{
    switch (kind) {
    case ApplicationUpdateService::Versions::AvailableApp:
    case ApplicationUpdateService::Versions::AvailableOs:
        return "--available";
    case ApplicationUpdateService::Versions::InstalledApp:
    case ApplicationUpdateService::Versions::InstalledOs:
        break;
    }
    return "--installed";
}

std::string ToUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

ApplicationUpdateService::ApplicationUpdateService(Oru::Wy::Qt::Core::IDirectoryFactory& directories,
                                                   Oru::Quellan::Domain::IProgressUpdate& progress,
                                                   Oru::Wy::Core::ILoggerFactory& loggers, const QString& packageTool,
                                                   const QString& applicationDirectory,
                                                   const QString& applicationPath)
    : _packageTool(packageTool),
      _applicationDirectory(applicationDirectory),
      _applicationPath(applicationPath),
      _directories(directories),
      _progress(progress),
      _logger(loggers.Create("ApplicationUpdateService"))
{
}

ApplicationUpdateService::~ApplicationUpdateService()
{
    // Cuts the connection before killing the child, so no finish reaches a half-destroyed object.
    // The QProcess is also a QObject child of the service, so it is deleted even if no event loop
    // runs any more.
    ReleaseProcess();
}

void ApplicationUpdateService::SyncInstalled()
{
    ReadVersion(Versions::InstalledApp, [this](const Oru::Wy::Core::Version& application) {
        _installedAppVersion = application;
        ReadVersion(Versions::InstalledOs, [this](const Oru::Wy::Core::Version& system) {
            _installedOsVersion = system;
            emit VersionsChanged();
        });
    });
}

// Chained like SyncInstalled. `done` is captured by copy, since the caller's reference may be gone
// when the child ends. It runs after VersionsChanged, and not at all if another run replaces one
// of the two reads.
void ApplicationUpdateService::SyncAvailable(const std::function<void()>& done)
{
    ReadVersion(Versions::AvailableApp, [this, done](const Oru::Wy::Core::Version& application) {
        _availableAppVersion = application;
        ReadVersion(Versions::AvailableOs, [this, done](const Oru::Wy::Core::Version& system) {
            _availableOsVersion = system;
            emit VersionsChanged();
            if (done)
                done();
        });
    });
}

bool ApplicationUpdateService::HasApplication()
{
    return QFileInfo::exists(_applicationPath);
}

void ApplicationUpdateService::CheckConnection(const std::function<void(bool)>& done)
{
    // Exit code 0 with empty output still counts as unreachable. When the tool cannot be started,
    // `done(false)` is called before this method returns, so callers must be ready for a nested
    // call.
    RunProcessAsync(_packageTool, {"version", "oru-velmos", "--available"}, [done](int exitCode, const QString& output) {
        if (done)
            done(exitCode == 0 && !output.isEmpty());
    });
}

void ApplicationUpdateService::InitUpdate(const Oru::Wy::Core::IpAddress& address)
{
    // Failures are told through UpdateFailure, not to the caller, and leave the earlier address in
    // place. Nothing runs here: the stored address reaches a child at the next RunProcessAsync.
    if (address.IsEmpty()) {
        Error("PmxUI Box IP is not defined");
        return;
    }
    if (!HasApplicationDirectory()) {
        Error("Application directory not found " + ToUtf8(_applicationDirectory));
        return;
    }
    _serverIp = address;
}

void ApplicationUpdateService::Update()
{
    UpdateApplication();
}

bool ApplicationUpdateService::SameVersions()
{
    return _availableAppVersion == _installedAppVersion;
}

Oru::Wy::Core::Version ApplicationUpdateService::ParseVersion(const std::string& text)
{
    unsigned int parts[4] = {0, 0, 0, 0};
    const int count = std::sscanf(text.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
    if (count < 2)
        return Oru::Wy::Core::Version::Zero();
    return Oru::Wy::Core::Version(parts[0], parts[1], parts[2], parts[3]);
}

void ApplicationUpdateService::RunProcessAsync(const QString& program, const QStringList& arguments,
                                               std::function<void(int, QString)> callback)
{
    ORU_LOG_DEBUG(_logger, "Running process " << ToUtf8(program) << " " << ToUtf8(arguments.join(' ')));
    // The old child is disconnected before the new callback is stored, so its late finish cannot
    // consume that callback.
    ReleaseProcess();
    _process = std::shared_ptr<QProcess>(new QProcess(this), [](QProcess* process) { process->deleteLater(); });
    // Overwrites the callback of a run that was still going; that callback is never called.
    _callback = std::move(callback);
    // Unique: the forwarding is made once, however many runs follow.
    connect(&_progress, &Oru::Quellan::Domain::IProgressUpdate::Progress, this,
            &Oru::Quellan::Domain::IApplicationUpdateService::Progress, Qt::UniqueConnection);
    // Connected before the start, so that a child that ends quickly is still reported.
    connect(_process.get(), qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &ApplicationUpdateService::OnProcessFinished);
    // A child takes its environment and working directory at the start, so both are set before it.
    // Without the application directory it inherits the working directory of this process.
    SetServerIp();
    if (HasApplicationDirectory())
        _process->setWorkingDirectory(_applicationDirectory);
    _program = ToUtf8(program);
    _process->start(program, arguments, QIODevice::ReadWrite);
    _process->waitForStarted(StartTimeoutMs);
    // The state decides, not the result of the wait: a child that is starting or running reports
    // later through the finished signal.
    if (_process->state() != QProcess::NotRunning) {
        ORU_LOG_TRACE(_logger, "RunProcessAsync: " << _program << " " << ToUtf8(arguments.join(' ')) << "\n    in "
                                                   << ToUtf8(_applicationDirectory));
        return;
    }
    ORU_LOG_ERROR(_logger, "Error: " << static_cast<int>(_process->error()) << " cannot execute: " << _program << " "
                                     << ToUtf8(arguments.join(' ')));
    // QProcess emits no finished signal for a child that failed to start, so the handler is called
    // by hand. The -2 shows only in the log: with CrashExit the callback receives -1, still inside
    // RunProcessAsync.
    OnProcessFinished(-2, QProcess::CrashExit);
}

void ApplicationUpdateService::OnProcessFinished(int exitCode, QProcess::ExitStatus status)
{
    ORU_LOG_DEBUG(_logger, _program << " exit: " << exitCode);
    // Taken out first: the callback may start the next run, which replaces the member.
    auto callback = std::move(_callback);
    // A moved-from std::function is in an unspecified state; clearing it makes sure that a
    // callback runs at most once.
    _callback = nullptr;
    if (!callback)
        return;
    // The exit code of a crashed child means nothing, so callers get -1 and no text, which they
    // treat like any other failure.
    if (status == QProcess::CrashExit) {
        callback(-1, QString());
        return;
    }
    QByteArray output = _process->readAllStandardOutput();
    // Keeps what precedes the first zero byte: "1.2\0xy" becomes "1.2". A trailing newline stays
    // in the text.
    const int end = output.indexOf('\0');
    if (end >= 0)
        output.truncate(end);
    callback(exitCode, QString::fromUtf8(output));
}

void ApplicationUpdateService::ReleaseProcess()
{
    if (!_process)
        return;
    // The replaced run's end must reach nobody.
    disconnect(_process.get(), nullptr, this, nullptr);
    // The wait lets QProcess collect the killed child. The finished signal this may raise has no
    // receiver here any more.
    if (_process->state() != QProcess::NotRunning) {
        _process->kill();
        _process->waitForFinished(KillTimeoutMs);
    }
    // Deleted from the event loop: this may run inside the process's own finished notification.
    _process.reset();
}

void ApplicationUpdateService::SetServerIp()
{
    const std::string address = _serverIp.ToString();
    ORU_LOG_TRACE(_logger, "Setting server IP " << address);
    // setProcessEnvironment replaces the whole inherited environment, so the system's variables
    // are copied first; otherwise the child would get `serverip` alone, without PATH. It belongs
    // to one QProcess and is set again for each run.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("serverip", QString::fromStdString(address));
    _process->setProcessEnvironment(environment);
}

void ApplicationUpdateService::ReadVersion(Versions kind, std::function<void(const Oru::Wy::Core::Version&)> done)
{
    RunProcessAsync(_packageTool, {"version", PackageOf(kind), FlagOf(kind)},
                    [done = std::move(done)](int exitCode, const QString& output) {
                        const std::string text = exitCode == 0 ? ToUtf8(output) : std::string();
                        done(ParseVersion(text));
                    });
}

void ApplicationUpdateService::UpdateApplication()
{
    // With equal versions no child is started, and neither Success nor UpdateFailure is emitted.
    if (!SameVersions()) {
        InstallApplication();
        return;
    }
    ORU_LOG_INFO(_logger, "Ready to start " << _installedAppVersion);
}

void ApplicationUpdateService::InstallApplication()
{
    // Returns once the child is started; the outcome arrives later as Success or UpdateFailure.
    RunProcessAsync(_packageTool, {"update"}, [this](int exitCode, const QString&) {
        ORU_LOG_TRACE(_logger, _program << " exit: " << exitCode);
        if (exitCode != 0) {
            Error("Cannot update Redize Zovar(exit code " + std::to_string(exitCode) + ")");
            return;
        }
        // Exit code 0 is not enough: the executable must be on the disk as well.
        if (!HasApplication()) {
            ORU_LOG_ERROR(_logger, "File not found " << ToUtf8(_applicationPath));
            Error("Cannot update Redize Zovar(exit code 2)");
            return;
        }
        // The installed version is read again before Success, so that receivers of the signal and
        // SameVersions see the new one.
        ReadVersion(Versions::InstalledApp, [this](const Oru::Wy::Core::Version& version) {
            _installedAppVersion = version;
            emit Success();
        });
    });
    ORU_LOG_DEBUG(_logger, "Installing latest version");
}

void ApplicationUpdateService::Error(const std::string& text)
{
    emit UpdateFailure(text);
}

bool ApplicationUpdateService::HasApplicationDirectory() const
{
    return QDir(_applicationDirectory).exists();
}

} // namespace Oru::Quellan::Infrastructure
