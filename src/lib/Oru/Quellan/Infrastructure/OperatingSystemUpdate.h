// The check for, and the installation of, a new panel operating system through the package tool.
#pragma once

#include "Oru/Quellan/Domain/IOperatingSystemUpdate.h"
#include "Oru/Quellan/Domain/IVersions.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Network/IpAddress.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Oru::Quellan::Infrastructure {

// Tracks one package-tool child at a time. Everything runs on the Qt main thread;
// completions arrive through its event loop and Cancel blocks it until the killed child
// has ended.
class OperatingSystemUpdate : public Oru::Quellan::Domain::IOperatingSystemUpdate
{
    Q_OBJECT

public:
    // `versions` must outlive the object.
    OperatingSystemUpdate(Oru::Wy::Core::ILoggerFactory& loggerFactory, Oru::Quellan::Domain::IVersions& versions,
                          const QString& packageTool = "/usr/bin/brelo");
    ~OperatingSystemUpdate() override;

    void SetServerIp(const Oru::Wy::Core::IpAddress& address) override;
    // Needed when an operating system is offered and differs from the installed one.
    // Throws PreCondition without a workstation address; `done` is then not called.
    void CheckForUpdate(const Oru::Quellan::Domain::UpdateCheckCallback& done) override;
    // Runs "install oru-velmos"; a failure (a non-zero exit code, a crash, a tool that does
    // not start) is logged and emits Error, a success emits nothing. Starts nothing while
    // an installation runs.
    void Install() override;
    void Cancel() override;

private slots:
    void OnProcessFinished(int exitCode);

private:
    void RunProcessAsync(const QString& program, const QStringList& arguments,
                         const std::function<void(int, const QString&)>& callback);
    void OnProcessError(QProcess::ProcessError error);
    // Calls the completion once, with the output up to its first NUL byte, trimmed.
    void Complete(int exitCode);

    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    Oru::Wy::Core::IpAddress _serverIp;
    // The child of the current or last run; released with deleteLater.
    std::shared_ptr<QProcess> _process;
    std::function<void(int, const QString&)> _callback;
    Oru::Quellan::Domain::IVersions& _versions;
    const QString _packageTool;
};

} // namespace Oru::Quellan::Infrastructure
