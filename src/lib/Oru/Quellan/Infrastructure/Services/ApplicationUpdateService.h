// The versions and the update of the panel application, read and run through the package tool.
#pragma once

#include "Oru/Quellan/Domain/IApplicationUpdateService.h"
#include "Oru/Quellan/Domain/IProgressUpdate.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Network/IpAddress.h"
#include "Oru/Wy/Core/Version.h"
#include "Oru/Wy/Qt/Core/Files/IDirectoryFactory.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

namespace Oru::Quellan::Infrastructure {

// Runs one package-tool child at a time; starting a run kills the previous child and
// drops its result. Everything runs on the Qt main thread: each start blocks for up to
// 10 s until the child runs, and completions arrive through the event loop.
class ApplicationUpdateService : public Oru::Quellan::Domain::IApplicationUpdateService
{
public:
    enum class Versions
    {
        AvailableApp = 0,
        AvailableOs = 1,
        InstalledApp = 2,
        InstalledOs = 3
    };

    ApplicationUpdateService(Oru::Wy::Qt::Core::IDirectoryFactory& directories,
                             Oru::Quellan::Domain::IProgressUpdate& progress, Oru::Wy::Core::ILoggerFactory& loggers,
                             const QString& packageTool = "/usr/bin/brelo",
                             const QString& applicationDirectory = "/usr/share/oru-pmx-wyn/devire/",
                             const QString& applicationPath = "/usr/bin/Oru.PmxWyn.Devire");
    ~ApplicationUpdateService() override;

    void SyncInstalled() override;
    void SyncAvailable(const std::function<void()>& done) override;
    bool HasApplication() override;
    Oru::Wy::Core::Version InstalledOsVersion() override { return _installedOsVersion; }
    Oru::Wy::Core::Version AvailableOsVersion() override { return _availableOsVersion; }
    Oru::Wy::Core::Version InstalledAppVersion() override { return _installedAppVersion; }
    Oru::Wy::Core::Version AvailableAppVersion() override { return _availableAppVersion; }

    void CheckConnection(const std::function<void(bool)>& done) override;
    void InitUpdate(const Oru::Wy::Core::IpAddress& address) override;
    void Update() override;
    bool SameVersions() override;

    // "%u.%u.%u.%u" with at least two fields read, the missing ones 0; otherwise 0.0.0.0.
    static Oru::Wy::Core::Version ParseVersion(const std::string& text);

private:
    void RunProcessAsync(const QString& program, const QStringList& arguments,
                         std::function<void(int, QString)> callback);
    void OnProcessFinished(int exitCode, QProcess::ExitStatus status);
    // Kills the current child and releases it after control is back in the event loop.
    void ReleaseProcess();
    void SetServerIp();
    void ReadVersion(Versions kind, std::function<void(const Oru::Wy::Core::Version&)> done);
    void UpdateApplication();
    void InstallApplication();
    void Error(const std::string& text);
    bool HasApplicationDirectory() const;

    const QString _packageTool;
    const QString _applicationDirectory;
    const QString _applicationPath;
    std::string _program;
    // Kept for the application's folder; no operation uses it yet.
    Oru::Wy::Qt::Core::IDirectoryFactory& _directories;
    Oru::Quellan::Domain::IProgressUpdate& _progress;
    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    // The child of the current or last run; released with deleteLater.
    std::shared_ptr<QProcess> _process;
    Oru::Wy::Core::IpAddress _serverIp;
    Oru::Wy::Core::Version _availableAppVersion = Oru::Wy::Core::Version::Zero();
    Oru::Wy::Core::Version _installedAppVersion = Oru::Wy::Core::Version::Zero();
    Oru::Wy::Core::Version _installedOsVersion = Oru::Wy::Core::Version::Zero();
    Oru::Wy::Core::Version _availableOsVersion = Oru::Wy::Core::Version::Zero();
    std::function<void(int, QString)> _callback;
};

} // namespace Oru::Quellan::Infrastructure
