// The factory that turns a source URI into the download method of its scheme.
#include "Oru/Brelo/Infra/DownloadMethods/DownloadMethodFactory.h"

#include "Oru/Brelo/Infra/DownloadMethods/FileDownloadMethod.h"
#include "Oru/Brelo/Infra/DownloadMethods/HttpsDownloadMethod.h"
#include "Oru/Brelo/Infra/DownloadMethods/ProtocolNotSupportedException.h"
#include "Oru/Brelo/Infra/DownloadMethods/SftpDownloadMethod.h"

#include <QUrl>

namespace Oru::Brelo {

// Maps the scheme of a source URI to a download method and builds that method from the shared
// factories, the download directory and the settings. Create lets GetProtocol choose, so both
// agree on which schemes are supported, and an unsupported one leaves Create as an exception
// before an object is built. Sources with a remote scheme get the process factory and the
// settings, while local folders need neither.
DownloadMethodFactory::DownloadMethodFactory(Oru::Wy::Qt::Core::IProcessFactory& processFactory,
                                             Oru::Wy::Qt::Core::IFileFactory& fileFactory,
                                             Oru::Wy::Core::ILoggerFactory& loggerFactory,
                                             IDownloadDirectory& downloadDirectory, const DownloadSettings& settings)
    : _processFactory(processFactory), _fileFactory(fileFactory), _loggerFactory(loggerFactory),
      _downloadDirectory(downloadDirectory), _settings(settings)
{
}

IDownloadMethod::Protocols DownloadMethodFactory::GetProtocol(const QString& uri) const
{
    // A plain path such as /media/usb has an empty scheme and counts as a local folder below.
    const QString scheme = QUrl(uri, QUrl::TolerantMode).scheme().toLower();
    if (scheme == QLatin1String("sftp"))
        return IDownloadMethod::Protocols::SFTP;
    if (scheme == QLatin1String("https"))
        return IDownloadMethod::Protocols::HTTPS;
    if (scheme.isEmpty() || scheme == QLatin1String("file"))
        return IDownloadMethod::Protocols::FILE;
    // For an "http" source the exception text is "http is not supported".
    throw ProtocolNotSupportedException(ORU_SOURCE_INFO, scheme.toStdString());
}

std::shared_ptr<IDownloadMethod> DownloadMethodFactory::Create(const QString& uri)
{
    const QUrl url(uri, QUrl::TolerantMode);
    // GetProtocol parses the text again in the same tolerant mode, so the choice and the URL
    // handed on come from the same reading.
    switch (GetProtocol(uri)) {
    case IDownloadMethod::Protocols::SFTP:
        return std::make_shared<SftpDownloadMethod>(_processFactory, _fileFactory, _downloadDirectory, _loggerFactory,
                                                    url, _settings);
    case IDownloadMethod::Protocols::HTTPS:
        return std::make_shared<HttpsDownloadMethod>(_processFactory, _fileFactory, _downloadDirectory, _loggerFactory,
                                                     url, _settings);
    case IDownloadMethod::Protocols::FILE:
        // Leaves the switch for the return below, which keeps a return value on the path after it.
        break;
    }
    return std::make_shared<FileDownloadMethod>(_fileFactory, _loggerFactory, _downloadDirectory, url);
}

} // namespace Oru::Brelo
