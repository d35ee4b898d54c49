// The download method of an SFTP server, through curl with a checked host key and the login on standard input.
#include "Oru/Brelo/Infra/DownloadMethods/SftpDownloadMethod.h"

#include "Oru/Brelo/Infra/Packages/IDownloadDirectory.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Qt/Core/Files/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>

namespace Oru::Brelo {

namespace {

// Prepares and describes a curl run against an SFTP server. Prepare refuses a source without a
// login or without a means to check the host key, and sets up the .ssh folder in curl's home.
// Arguments then names the pin and key file, while StandardInput delivers the login as a line of
// curl configuration. User and Password choose the login for both the check and that line, so what
// is checked is what is sent.
std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// A double-quoted value of curl's config syntax.
std::string ConfigQuoted(const QString& text)
{
    // An unescaped quote or line break in a password would end the value early and let the rest be
    // read as further configuration. Other bytes, UTF-8 sequences included, pass unchanged.
    std::string quoted = "\"";
    for (const char c : Utf8(text)) {
        switch (c) {
        case '\\': quoted += "\\\\"; break;
        case '"': quoted += "\\\""; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '\t': quoted += "\\t"; break;
        default: quoted += c;
        }
    }
    return quoted + "\"";
}

} // namespace

SftpDownloadMethod::SftpDownloadMethod(Oru::Wy::Qt::Core::IProcessFactory& processFactory,
                                       Oru::Wy::Qt::Core::IFileFactory& fileFactory,
                                       IDownloadDirectory& downloadDirectory,
                                       Oru::Wy::Core::ILoggerFactory& loggerFactory, const QUrl& source,
                                       const DownloadSettings& settings)
    : ExternalProcessDownloadMethodBase(processFactory, fileFactory, downloadDirectory,
                                        loggerFactory.Create("SftpDownloadMethod"), source, settings)
{
}

QString SftpDownloadMethod::Process()
{
    return QStringLiteral("curl");
}

QStringList SftpDownloadMethod::Arguments(const QString& fileName)
{
    QStringList arguments{DownloadUrl(fileName), QStringLiteral("-o"), _downloadDirectory.Path(fileName)};
    if (!_settings.sftpHostKeySha256.isEmpty())
        arguments << QStringLiteral("--hostpubsha256") << _settings.sftpHostKeySha256;
    if (!_settings.sftpKeyFile.isEmpty())
        arguments << QStringLiteral("--key") << _settings.sftpKeyFile;
    // "-K -" makes curl read configuration from standard input, where StandardInput puts the
    // login; on the command line other processes could see the password.
    arguments << QStringLiteral("-K") << QStringLiteral("-");
    return arguments;
}

bool SftpDownloadMethod::Prepare()
{
    const std::string source = Utf8(_source.adjusted(QUrl::RemoveUserInfo).toString());
    // A user name is required in each case, together with a password or a key file; a key file
    // with an empty password is enough.
    if (User().isEmpty() || (Password().isEmpty() && _settings.sftpKeyFile.isEmpty())) {
        ORU_LOG_ERROR(_logger, "Refused SFTP source " << source << " : no login configured");
        return false;
    }
    const QString sshFolder = CurlHome() + QStringLiteral("/.ssh");
    std::string problem;
    // The base class has already made the curl home private before it calls Prepare; this adds the
    // folder in which curl looks for known hosts.
    if (!Oru::Wy::Qt::Core::EnsurePrivateDirectory(Utf8(sshFolder), &problem)) {
        ORU_LOG_ERROR(_logger, "Refused SFTP source " << source << " : " << problem);
        return false;
    }
    // curl has no option for a known-hosts file and accepts any host key without one.
    const QString knownHosts = sshFolder + QStringLiteral("/known_hosts");
    // QFile::copy does not overwrite an existing file, so the copy of an earlier run must go
    // first. Removing it before the pin check also keeps an old list from staying beside a pin.
    static_cast<void>(QFile::remove(knownHosts));
    // A configured pin is sufficient, and the known-hosts setting is then not consulted.
    if (!_settings.sftpHostKeySha256.isEmpty())
        return true;
    if (_settings.sftpKnownHosts.isEmpty()) {
        ORU_LOG_ERROR(_logger, "Refused SFTP source " << source << " : no host key pin or known-hosts file configured");
        return false;
    }
    // The list is copied anew for each download, so a change to the configured file takes effect
    // with the next one.
    if (!QFileInfo(_settings.sftpKnownHosts).isFile() || !QFile::copy(_settings.sftpKnownHosts, knownHosts)) {
        ORU_LOG_ERROR(_logger, "Refused SFTP source " << source << " : known-hosts file "
                                                      << Utf8(_settings.sftpKnownHosts) << " is missing");
        return false;
    }
    return true;
}

std::string SftpDownloadMethod::StandardInput()
{
    // User "u" with password p"1 gives the line user = "u:p\"1".
    return "user = " + ConfigQuoted(User() + QLatin1Char(':') + Password()) + "\n";
}

QString SftpDownloadMethod::User() const
{
    // A user name in the source URL takes precedence over the settings; decoding turns "%40" in it
    // into "@".
    return _source.userName().isEmpty() ? _settings.sftpUser : _source.userName(QUrl::FullyDecoded);
}

QString SftpDownloadMethod::Password() const
{
    // Tests the user name, not the password, so that both parts of the login come from the same
    // place. A URL with a user name but no password gives an empty password, not the one from the
    // settings, and Prepare then requires a key file.
    return _source.userName().isEmpty() ? _settings.sftpPassword : _source.password(QUrl::FullyDecoded);
}

} // namespace Oru::Brelo
