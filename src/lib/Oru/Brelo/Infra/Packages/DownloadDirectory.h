// The directory that package files and the catalogue are fetched into.
#pragma once

#include "Oru/Brelo/Infra/Packages/IDownloadDirectory.h"

#include <string>

namespace Oru::Wy::Core {
class ILogger;
class ILoggerFactory;
} // namespace Oru::Wy::Core

namespace Oru::Wy::Qt::Core {
class IDirectoryFactory;
} // namespace Oru::Wy::Qt::Core

namespace Oru::Brelo {

class DownloadDirectory : public IDownloadDirectory
{
public:
    // Creates the directory (mode 0700) when it is missing; the factories serve the constructor only.
    explicit DownloadDirectory(Oru::Wy::Qt::Core::IDirectoryFactory& directoryFactory,
                               const std::string& path = "/tmp/brelo/download");
    DownloadDirectory(Oru::Wy::Qt::Core::IDirectoryFactory& directoryFactory,
                      Oru::Wy::Core::ILoggerFactory& loggerFactory, const std::string& path = "/tmp/brelo/download");

    std::shared_ptr<Oru::Wy::Qt::Core::IDirectory> Value() const override;
    QString Path() const override;
    QString Path(const QString& fileName) override;
    bool IsPrivate() override;
    // Files in sub-directories are never touched; nothing is reported.
    void Remove(const QString& fileName) override;

private:
    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    std::shared_ptr<Oru::Wy::Qt::Core::IDirectory> _directory;
};

} // namespace Oru::Brelo
