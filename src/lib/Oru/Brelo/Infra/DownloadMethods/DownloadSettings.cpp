// The settings of the external download methods: SFTP login and host key, HTTPS authority, time-out.
#include "Oru/Brelo/Infra/DownloadMethods/DownloadSettings.h"

#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Serialization/Json/JsonObject.h"
#include "Oru/Wy/Qt/Core/Files/PrivateFiles.h"

#include <exception>
#include <stdexcept>

namespace Oru::Brelo {

// Loads the download settings from a private JSON file, starting from the built-in defaults and
// replacing the values whose keys are present. The result is all or nothing: a failure while
// reading or checking is logged and yields plain defaults, not a half-filled object.
const char* const DownloadSettings::DefaultPath = "/usr/share/config/brelo-sources.json";

namespace {

// A missing key leaves the value as it was, so optional settings need no entry in the file.
void ReadText(const Oru::Wy::Core::JsonObject& object, const std::string& key, QString& value)
{
    if (object.HasProperty(key))
        value = QString::fromStdString(object.GetStringProperty(key));
}

} // namespace

DownloadSettings DownloadSettings::Read(Oru::Wy::Core::ILoggerFactory& loggerFactory, const std::string& path)
{
    const auto logger = loggerFactory.Create("DownloadSettings");
    try {
        const Oru::Wy::Core::JsonObject object(Oru::Wy::Qt::Core::ReadPrivateFile(path));
        DownloadSettings settings;
        ReadText(object, "sftpUser", settings.sftpUser);
        ReadText(object, "sftpPassword", settings.sftpPassword);
        ReadText(object, "sftpKeyFile", settings.sftpKeyFile);
        ReadText(object, "sftpHostKeySha256", settings.sftpHostKeySha256);
        ReadText(object, "sftpKnownHosts", settings.sftpKnownHosts);
        ReadText(object, "httpsCaFile", settings.httpsCaFile);
        if (object.HasProperty("downloadTimeoutMs"))
            settings.downloadTimeoutMs = object.GetInt32Property("downloadTimeoutMs");
        // The throw lands in the handler below, so a time-out of 0 or -5 discards the whole file,
        // login included, and 60000 applies again.
        if (settings.downloadTimeoutMs <= 0)
            throw std::invalid_argument("downloadTimeoutMs must be positive");
        return settings;
    } catch (const std::exception& exception) {
        ORU_LOG_ERROR(logger, "Ignored download settings " << path << " : " << exception.what());
    }
    // The partly filled object lived inside the try block and is gone here.
    return {};
}

} // namespace Oru::Brelo
