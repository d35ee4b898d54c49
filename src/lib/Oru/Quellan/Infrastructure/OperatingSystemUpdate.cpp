// The check for, and the installation of, a new panel operating system through the package tool.
#include "Oru/Quellan/Infrastructure/OperatingSystemUpdate.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QProcessEnvironment>

#include <utility>

namespace Oru::Quellan::Infrastructure {

// Compares the offered and installed system versions, and installs a new system by running the
// package tool as a child process. Install passes a completion to RunProcessAsync, and the process
// signals lead through OnProcessFinished or OnProcessError to Complete, which calls it.
// SetServerIp has to come first, as the check requires the address and the child receives it in
// its environment.
OperatingSystemUpdate::OperatingSystemUpdate(Oru::Wy::Core::ILoggerFactory& loggerFactory,
                                             Oru::Quellan::Domain::IVersions& versions, const QString& packageTool)
    : _logger(loggerFactory.Create("OperatingSystemUpdate")), _versions(versions), _packageTool(packageTool)
{
}

OperatingSystemUpdate::~OperatingSystemUpdate()
{
    // The process is also a QObject child and is destroyed after this class's members, so a signal
    // sent while it is being killed must no longer reach the slots.
    if (_process)
        disconnect(_process.get(), nullptr, this, nullptr);
}

void OperatingSystemUpdate::SetServerIp(const Oru::Wy::Core::IpAddress& address)
{
    _serverIp = address;
}

void OperatingSystemUpdate::CheckForUpdate(const Oru::Quellan::Domain::UpdateCheckCallback& done)
{
    ORU_LOG_INFO(_logger, "Checking for update");
    PRECONDITION(!_serverIp.IsEmpty(), "Invalid server ip");
    const Oru::Wy::Core::Version available = _versions.AvailableOsVersion();
    const Oru::Wy::Core::Version installed = _versions.InstalledOsVersion();
    // A zero version means that none is offered. Any difference counts, not only a higher number:
    // 1.2 offered against 1.3 installed is needed too.
    const bool needed = available != Oru::Wy::Core::Version::Zero() && available != installed;
    ORU_LOG_INFO(_logger, "Current version: " << installed);
    ORU_LOG_INFO(_logger, "Available version: " << available);
    ORU_LOG_INFO(_logger, "Update needed: " << (needed ? "True" : "False"));
    if (done)
        done(needed);
}

void OperatingSystemUpdate::Install()
{
    // The process object stays after its run, so its state decides, not its presence.
    if (_process && _process->state() != QProcess::NotRunning) {
        ORU_LOG_WARNING(_logger, "The operating system is already being installed");
        return;
    }
    ORU_LOG_INFO(_logger, "Installing latest operating system");
    RunProcessAsync(_packageTool, {"install", "oru-velmos"}, [this](int exitCode, const QString& output) {
        if (exitCode == 0)
            return;
        ORU_LOG_ERROR(_logger, "Failed to download latest operating system: " << output.toStdString());
        emit Error();
    });
}

void OperatingSystemUpdate::Cancel()
{
    // A child killed here ends as a crash through OnProcessFinished, so cancelling a running
    // installation also emits Error.
    if (_process && _process->isOpen())
        _process->close();
}

void OperatingSystemUpdate::RunProcessAsync(const QString& program, const QStringList& arguments,
                                            const std::function<void(int, const QString&)>& callback)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("serverip", QString::fromStdString(_serverIp.ToString()));
    // Keeps a late signal of the previous process from completing the new run.
    if (_process)
        disconnect(_process.get(), nullptr, this, nullptr);
    // Deleted from the event loop: this may run inside the old process's own notification.
    _process = std::shared_ptr<QProcess>(new QProcess(this), [](QProcess* process) { process->deleteLater(); });
    // The completion and both connections are in place before the start, so that an early failure
    // is not missed.
    _callback = callback;
    connect(_process.get(), qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &OperatingSystemUpdate::OnProcessFinished);
    connect(_process.get(), &QProcess::errorOccurred, this, &OperatingSystemUpdate::OnProcessError);
    _process->setProgram(program);
    _process->setArguments(arguments);
    _process->setProcessEnvironment(environment);
    _process->start(QIODevice::ReadWrite);
}

void OperatingSystemUpdate::OnProcessFinished(int exitCode)
{
    // A killed or crashed child is a failure whatever code the platform reports.
    const bool crashed = _process->exitStatus() == QProcess::CrashExit;
    // A crash with code 0 becomes -1, so that the completion does not take it for success; a crash
    // with code 9 stays 9.
    Complete(crashed && exitCode == 0 ? -1 : exitCode);
}

void OperatingSystemUpdate::OnProcessError(QProcess::ProcessError error)
{
    // Other errors are left to the finished signal, which does not come for a process that never
    // started.
    if (error != QProcess::FailedToStart)
        return;
    ORU_LOG_ERROR(_logger, "Cannot start " << _packageTool.toStdString());
    Complete(-2);
}

void OperatingSystemUpdate::Complete(int exitCode)
{
    // Taken out first: the completion belongs to this run only.
    auto callback = std::move(_callback);
    // A moved-from function has an unspecified state, so it is emptied explicitly; a second call
    // for the same run then returns below.
    _callback = nullptr;
    if (!callback)
        return;
    // Read before the completion is called, since that may start a new run and replace the
    // process.
    QByteArray output = _process->readAllStandardOutput().trimmed();
    const int end = output.indexOf('\0');
    if (end >= 0)
        output.truncate(end);
    callback(exitCode, QString::fromUtf8(output));
}

} // namespace Oru::Quellan::Infrastructure
