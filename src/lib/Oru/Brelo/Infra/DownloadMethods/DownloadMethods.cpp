// The ordered list of package sources: the first source that delivers a file wins.
#include "Oru/Brelo/Infra/DownloadMethods/DownloadMethods.h"

#include "Oru/Brelo/Infra/DownloadMethods/IDownloadMethodFactory.h"
#include "Oru/Brelo/Infra/DownloadMethods/ProtocolNotSupportedException.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Serialization/Json/ISerializedList.h"

namespace Oru::Brelo {

// Builds download methods from a list of URIs and tries them in list order until one delivers the
// file. The order of the list is therefore the priority of the sources, and Deserialize has to
// fill it before Download can succeed.
DownloadMethods::DownloadMethods(Oru::Wy::Core::ILoggerFactory& loggerFactory, IDownloadMethodFactory& factory)
    : _logger(loggerFactory.Create("DownloadMethods")), _factory(factory)
{
}

bool DownloadMethods::Download(const QString& fileName)
{
    for (const auto& method : _methods) {
        if (method->Download(fileName))
            return true;
    }
    return false;
}

void DownloadMethods::Deserialize(const Oru::Wy::Core::ISerializedList& uris)
{
    for (int index = 0; index < uris.Count(); ++index) {
        const QString uri = QString::fromStdString(uris.GetString(index));
        // The try block sits inside the loop, so a skipped entry does not cost the later ones:
        // "sftp", "http" and "file" sources give two methods, SFTP first.
        try {
            _methods.push_back(_factory.Create(uri));
        } catch (const ProtocolNotSupportedException& exception) {
            ORU_LOG_DEBUG(_logger, exception.what());
        } catch (const Oru::Wy::Core::Exception::NotImplemented& exception) {
            ORU_LOG_DEBUG(_logger, exception.what());
        }
    }
}

} // namespace Oru::Brelo
