// The download method of an HTTPS server, through curl with certificate verification.
#pragma once

#include "Oru/Brelo/Infra/DownloadMethods/ExternalProcessDownloadMethodBase.h"

namespace Oru::Wy::Core {
class ILoggerFactory;
} // namespace Oru::Wy::Core

namespace Oru::Brelo {

// The server is always verified: against the settings' CA file, else the system
// store. An HTTP error status fails the download.
class HttpsDownloadMethod : public ExternalProcessDownloadMethodBase
{
    Q_OBJECT

public:
    HttpsDownloadMethod(Oru::Wy::Qt::Core::IProcessFactory& processFactory, Oru::Wy::Qt::Core::IFileFactory& fileFactory,
                        IDownloadDirectory& downloadDirectory, Oru::Wy::Core::ILoggerFactory& loggerFactory,
                        const QUrl& source, const DownloadSettings& settings);

    QString Process() override;
    QStringList Arguments(const QString& fileName) override;
};

} // namespace Oru::Brelo
