// A package given by the path of its package file, named and versioned by its own metadata, and its factory.
#pragma once

#include "Oru/Brelo/Infra/Packages/IPackageFactory.h"
#include "Oru/Brelo/Infra/Packages/Package.h"

namespace Oru::Brelo {

class IDownloadMethodFactory;

// Always available; its name and available version come from the metadata at
// the first successful download, whose failures of unpacking or metadata are
// thrown to the caller.
class StandAlonePackage : public Package
{
public:
    StandAlonePackage(std::shared_ptr<IDownloadMethod> downloadMethod, IBreloFileFactory& breloFileFactory,
                      IDownloadDirectory& downloadDirectory, const QString& fileName,
                      Oru::Wy::Core::ILoggerFactory& loggerFactory);

    bool IsAvailable() const override;
    bool Download() override;
    void InitializeVersions();
};

class StandAlonePackageFactory : public IPackageFactory
{
public:
    StandAlonePackageFactory(IDownloadMethodFactory& downloadMethodFactory, IBreloFileFactory& breloFileFactory,
                             IDownloadDirectory& downloadDirectory, Oru::Wy::Core::ILoggerFactory& loggerFactory);

    // `path` is the package file's path; a bare file name is taken in the current folder.
    std::shared_ptr<IPackage> Create(const QString& path) override;
    // The package file `fileName` fetched from `source`, by the method of its scheme.
    std::shared_ptr<IPackage> Create(const QString& source, const QString& fileName) override;

private:
    IDownloadMethodFactory& _downloadMethodFactory;
    IBreloFileFactory& _breloFileFactory;
    IDownloadDirectory& _downloadDirectory;
    Oru::Wy::Core::ILoggerFactory& _loggerFactory;
};

} // namespace Oru::Brelo
