// The settings of the external download methods: SFTP login and host key, HTTPS authority, time-out.
#pragma once

#include <QString>

#include <string>

namespace Oru::Wy::Core {
class ILoggerFactory;
} // namespace Oru::Wy::Core

namespace Oru::Brelo {

// Empty texts mean "not configured". No credential is built in: they come only
// from the settings file.
struct DownloadSettings
{
    static const char* const DefaultPath;

    QString sftpUser;
    QString sftpPassword;
    QString sftpKeyFile;
    // The host key's SHA-256 in base64, as ssh-keygen -E sha256 shows it after "SHA256:".
    QString sftpHostKeySha256;
    QString sftpKnownHosts;
    QString httpsCaFile;
    int downloadTimeoutMs = 60000;

    // Reads the JSON file at `path`. It must be a regular file (no link followed),
    // owned by the running user, without group or other access; otherwise, or when
    // a value has the wrong type, an Error line names the file and the defaults
    // are returned. Logs under "DownloadSettings".
    static DownloadSettings Read(Oru::Wy::Core::ILoggerFactory& loggerFactory,
                                 const std::string& path = DefaultPath);
};

} // namespace Oru::Brelo
