// A package listed by the package sources: versions, the download of its package file and its installation.
#pragma once

#include "Oru/Brelo/Infra/Packages/IPackage.h"
#include "Oru/Brelo/Infra/Packages/IPackageFactory.h"

#include <memory>

namespace Oru::Wy::Core {
class ILogger;
class ILoggerFactory;
} // namespace Oru::Wy::Core

namespace Oru::Brelo {

class IBreloFile;
class IBreloFileFactory;
class IDownloadDirectory;
class IDownloadMethod;

// Used on the package tool's one thread; Download and Install block on their
// child processes. One object serves one installation.
class Package : public IPackage
{
public:
    // Logs under "Package".
    Package(std::shared_ptr<IDownloadMethod> downloadMethod, IBreloFileFactory& breloFileFactory,
            IDownloadDirectory& downloadDirectory, const QString& name, const QString& fileName,
            Oru::Wy::Core::ILoggerFactory& loggerFactory);

    // 0.0.0.0, the "none" value of both versions.
    static QVersionNumber EmptyVersion();

    void SetName(const QString& name);
    void SetFileName(QString fileName) override;
    QString Name() const override;
    QVersionNumber AvailableVersion() const override;
    void SetAvailableVersion(QVersionNumber version) override;
    QVersionNumber InstalledVersion() const override;
    void SetInstalledVersion(QVersionNumber version) override;
    bool IsAvailable() const override;
    bool IsInstalled() const override;
    bool OtherVersionAvailable() const override;
    // Fetches once. With a digest set, the downloaded file must match it before the
    // package file is made; a mismatch logs at Error, writes "SHA-256 mismatch for "
    // and the file's path to standard error, removes the file and gives false.
    bool Download() override;
    // Removes the downloaded file whatever the installation's result.
    bool Install() override;
    void SetSha256(QString digest) override;

protected:
    std::shared_ptr<IBreloFile> File() const;

private:
    bool MatchesDigest(const QString& path) const;

    std::shared_ptr<IBreloFile> _file;
    std::shared_ptr<IDownloadMethod> _downloadMethod;
    IBreloFileFactory& _breloFileFactory;
    IDownloadDirectory& _downloadDirectory;
    QString _name;
    QString _fileName;
    QVersionNumber _availableVersion;
    QVersionNumber _installedVersion;
    bool _downloaded = false;
    QString _sha256;
    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
};

// The repository's packages, all on the one shared list of download methods.
class PackageFactory : public IPackageFactory
{
public:
    PackageFactory(std::shared_ptr<IDownloadMethod> downloadMethods, IBreloFileFactory& breloFileFactory,
                   IDownloadDirectory& downloadDirectory, Oru::Wy::Core::ILoggerFactory& loggerFactory);

    std::shared_ptr<IPackage> Create(const QString& name) override;
    std::shared_ptr<IPackage> Create(const QString& name, const QString& fileName) override;

private:
    std::shared_ptr<IDownloadMethod> _downloadMethods;
    IBreloFileFactory& _breloFileFactory;
    IDownloadDirectory& _downloadDirectory;
    Oru::Wy::Core::ILoggerFactory& _loggerFactory;
};

} // namespace Oru::Brelo
