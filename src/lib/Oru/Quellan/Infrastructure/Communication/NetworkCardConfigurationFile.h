// The system's interface file with a static IPv4 configuration of one interface.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Network/NetworkSettings.h"
#include "Oru/Wy/Qt/Core/Files/IFileSync.h"

#include <memory>
#include <string>

namespace Oru::Quellan::Infrastructure {

class NetworkCardConfigurationFile
{
public:
    static constexpr const char* SystemPath = "/etc/network/interfaces";

    // `fileSync` stands in for fsync and must outlive the object.
    NetworkCardConfigurationFile(Oru::Wy::Core::ILoggerFactory& loggerFactory,
                                 const Oru::Wy::Core::NetworkSettings& settings, const std::string& interfaceName,
                                 const std::string& filePath = SystemPath,
                                 const Oru::Wy::Qt::Core::IFileSync& fileSync = Oru::Wy::Qt::Core::IFileSync::System());

    // Replaces the file with the loopback stanza and the interface's address, mask and,
    // when set, gateway, then flushes the file systems. Throws QuellanException (code 0)
    // when the file cannot be replaced; the old file is then left whole.
    void SaveOnDisk();
    // The file's lines, each with its line feed.
    std::string Text() const;

private:
    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    const Oru::Wy::Core::NetworkSettings _settings;
    const std::string _interfaceName;
    const std::string _filePath;
    const Oru::Wy::Qt::Core::IFileSync& _fileSync;
};

} // namespace Oru::Quellan::Infrastructure
