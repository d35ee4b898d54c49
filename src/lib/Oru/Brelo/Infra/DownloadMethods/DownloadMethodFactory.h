// The factory that turns a source URI into the download method of its scheme.
#pragma once

#include "Oru/Brelo/Infra/DownloadMethods/DownloadSettings.h"
#include "Oru/Brelo/Infra/DownloadMethods/IDownloadMethodFactory.h"
#include "Oru/Brelo/Infra/Packages/IDownloadMethod.h"

namespace Oru::Wy::Core {
class ILoggerFactory;
} // namespace Oru::Wy::Core

namespace Oru::Wy::Qt::Core {
class IFileFactory;
class IProcessFactory;
} // namespace Oru::Wy::Qt::Core

namespace Oru::Brelo {

class IDownloadDirectory;

// The references must outlive the factory and every method it makes.
class DownloadMethodFactory : public IDownloadMethodFactory
{
public:
    DownloadMethodFactory(Oru::Wy::Qt::Core::IProcessFactory& processFactory,
                          Oru::Wy::Qt::Core::IFileFactory& fileFactory, Oru::Wy::Core::ILoggerFactory& loggerFactory,
                          IDownloadDirectory& downloadDirectory, const DownloadSettings& settings);

    // "sftp", "https", "file" or no scheme (a plain path); throws ProtocolNotSupportedException otherwise.
    IDownloadMethod::Protocols GetProtocol(const QString& uri) const;
    std::shared_ptr<IDownloadMethod> Create(const QString& uri) override;

private:
    Oru::Wy::Qt::Core::IProcessFactory& _processFactory;
    Oru::Wy::Qt::Core::IFileFactory& _fileFactory;
    Oru::Wy::Core::ILoggerFactory& _loggerFactory;
    IDownloadDirectory& _downloadDirectory;
    const DownloadSettings _settings;
};

} // namespace Oru::Brelo
