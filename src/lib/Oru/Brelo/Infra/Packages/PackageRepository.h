// The in-memory list of known packages: installed records merged with the remote catalogue.
#pragma once

#include "Oru/Brelo/Infra/Packages/IPackageRepository.h"
#include "Oru/Wy/Core/Logging/ILogger.h"

#include <string>

namespace Oru::Wy::Core {
class ISerializedObjectsFactory;
} // namespace Oru::Wy::Core

namespace Oru::Wy::Qt::Core {
class ITextFileFactory;
} // namespace Oru::Wy::Qt::Core

namespace Oru::Brelo {

class IBreloFileFactory;
class IDownloadDirectory;
class IDownloadMethod;
class IInstalledPackagesMetadata;
class IPackageFactory;

// Ordered by first appearance, each name once. Main thread only.
class PackageRepository : public IPackageRepository
{
public:
    // Every collaborator but the logger factory must outlive the repository.
    PackageRepository(IDownloadMethod& downloadMethod, IDownloadDirectory& downloadDirectory,
                      IBreloFileFactory& breloFileFactory, IPackageFactory& packageFactory,
                      IInstalledPackagesMetadata& installedPackagesMetadata,
                      Oru::Wy::Core::ISerializedObjectsFactory& objectsFactory,
                      Oru::Wy::Qt::Core::ITextFileFactory& textFileFactory,
                      Oru::Wy::Core::ILoggerFactory& loggerFactory);

    void ClearItems() override;
    // A failed download changes nothing. A catalogue that cannot be read, is not a list or
    // holds a bad element throws, keeping what was merged before; elements with a package
    // name or file name that is not accepted are skipped with an Error line.
    void Sync() override;
    // A record without "name" or "version" is skipped with an Error line.
    void DetectInstalled() override;
    Oru::Hsk::List<std::shared_ptr<IPackage>> Items() const override;
    std::shared_ptr<IPackage> Find(const QString& name) override;

private:
    // At Error in the log and on standard error.
    void Report(const std::string& text) const;

    IDownloadMethod& _downloadMethod;
    IDownloadDirectory& _downloadDirectory;
    IBreloFileFactory& _breloFileFactory;
    IPackageFactory& _packageFactory;
    IInstalledPackagesMetadata& _installedPackagesMetadata;
    Oru::Wy::Core::ISerializedObjectsFactory& _objectsFactory;
    Oru::Wy::Qt::Core::ITextFileFactory& _textFileFactory;
    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    Oru::Hsk::List<std::shared_ptr<IPackage>> _items;
};

} // namespace Oru::Brelo
