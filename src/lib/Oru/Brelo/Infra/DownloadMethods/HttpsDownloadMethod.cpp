// The download method of an HTTPS server, through curl with certificate verification.
#include "Oru/Brelo/Infra/DownloadMethods/HttpsDownloadMethod.h"

#include "Oru/Brelo/Infra/Packages/IDownloadDirectory.h"
#include "Oru/Wy/Core/Logging/ILogger.h"

namespace Oru::Brelo {

HttpsDownloadMethod::HttpsDownloadMethod(Oru::Wy::Qt::Core::IProcessFactory& processFactory,
                                         Oru::Wy::Qt::Core::IFileFactory& fileFactory,
                                         IDownloadDirectory& downloadDirectory,
                                         Oru::Wy::Core::ILoggerFactory& loggerFactory, const QUrl& source,
                                         const DownloadSettings& settings)
    : ExternalProcessDownloadMethodBase(processFactory, fileFactory, downloadDirectory,
                                        loggerFactory.Create("HttpsDownloadMethod"), source, settings)
{
}

QString HttpsDownloadMethod::Process()
{
    return QStringLiteral("curl");
}

QStringList HttpsDownloadMethod::Arguments(const QString& fileName)
{
    QStringList arguments{DownloadUrl(fileName), QStringLiteral("-o"), _downloadDirectory.Path(fileName)};
    if (!_settings.httpsCaFile.isEmpty())
        arguments << QStringLiteral("--cacert") << _settings.httpsCaFile;
    // Without it an error page is saved as the file and curl ends with 0.
    arguments << QStringLiteral("--fail");
    return arguments;
}

} // namespace Oru::Brelo
