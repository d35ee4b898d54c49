// The download method of an SFTP server, through curl with a checked host key and the login on standard input.
#pragma once

#include "Oru/Brelo/Infra/DownloadMethods/ExternalProcessDownloadMethodBase.h"

namespace Oru::Wy::Core {
class ILoggerFactory;
} // namespace Oru::Wy::Core

namespace Oru::Brelo {

// Fails closed: the host key is checked against the settings' pin, else against
// their known-hosts file placed in the private CURL_HOME; with neither, or
// without a login, the download is refused with an Error line before curl runs.
// The login (the URL's user information, else the settings') reaches curl only
// as a config on its standard input, never on its command line or in a log.
class SftpDownloadMethod : public ExternalProcessDownloadMethodBase
{
    Q_OBJECT

public:
    SftpDownloadMethod(Oru::Wy::Qt::Core::IProcessFactory& processFactory, Oru::Wy::Qt::Core::IFileFactory& fileFactory,
                        IDownloadDirectory& downloadDirectory, Oru::Wy::Core::ILoggerFactory& loggerFactory,
                        const QUrl& source, const DownloadSettings& settings);

    QString Process() override;
    QStringList Arguments(const QString& fileName) override;

protected:
    bool Prepare() override;
    std::string StandardInput() override;

private:
    QString User() const;
    QString Password() const;
};

} // namespace Oru::Brelo
