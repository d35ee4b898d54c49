// The system's interface file with a static IPv4 configuration of one interface.
#include "Oru/Quellan/Infrastructure/Communication/NetworkCardConfigurationFile.h"

#include "Oru/Quellan/Domain/QuellanException.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Qt/Core/Files/ReplaceFile.h"

#include <unistd.h>

#include <exception>

namespace Oru::Quellan::Infrastructure {

// Turns IPv4 settings, an interface name and a path, all copied at construction, into a whole
// interfaces file. Text builds the content afresh on each call and touches no file; SaveOnDisk
// hands that content to ReplaceFile and then flushes. The previous file is neither read nor
// merged, so stanzas it held for other interfaces are gone after a save.
NetworkCardConfigurationFile::NetworkCardConfigurationFile(Oru::Wy::Core::ILoggerFactory& loggerFactory,
                                                           const Oru::Wy::Core::NetworkSettings& settings,
                                                           const std::string& interfaceName,
                                                           const std::string& filePath,
                                                           const Oru::Wy::Qt::Core::IFileSync& fileSync)
    : _logger(loggerFactory.Create("NetworkCardConfigurationFile")),
      _settings(settings),
      _interfaceName(interfaceName),
      _filePath(filePath),
      _fileSync(fileSync)
{
}

std::string NetworkCardConfigurationFile::Text() const
{
    // Written again on every save because the file is replaced whole; without the auto line, ifup
    // -a would not bring up lo at boot.
    std::string text = "auto lo\n"
                       "iface lo inet loopback\n";
    text += "auto " + _interfaceName + "\n";
    text += "iface " + _interfaceName + " inet static\n";
    text += "    address " + _settings.local.ToString() + "\n";
    text += "    netmask " + _settings.subnetMask.ToString() + "\n";
    // Without a gateway the stanza ends after the netmask, as the keyword needs a value.
    if (!_settings.defaultGateway.IsEmpty())
        text += "    gateway " + _settings.defaultGateway.ToString() + "\n";
    return text;
}

void NetworkCardConfigurationFile::SaveOnDisk()
{
    ORU_LOG_DEBUG(_logger, "Save remote IP address " << _settings.local.ToString());
    try {
        Oru::Wy::Qt::Core::ReplaceFile(_filePath, Text(), _fileSync);
    } catch (const std::exception&) {
        const std::string message = "Impossible to open system network configuration file : " + _filePath;
        ORU_LOG_DEBUG(_logger, message);
        // NetworkCardConfigurator::Configure catches this type to bring the interface up again;
        // another type would pass its handler.
        throw Oru::Quellan::Domain::QuellanException(ORU_SOURCE_INFO, message, 0);
    }
    ::sync();
}

} // namespace Oru::Quellan::Infrastructure
