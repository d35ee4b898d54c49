// Makes new IPv4 settings permanent and effective: ifdown, the interface file, ifup.
#pragma once

#include "Oru/Quellan/Infrastructure/Communication/NetworkCardConfigurationFile.h"
#include "Oru/Quellan/Infrastructure/NetworkSettingsSelection.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Network/NetworkSettings.h"
#include "Oru/Wy/Qt/Core/Process/IProcessFactory.h"

#include <QString>

#include <string>

namespace Oru::Quellan::Infrastructure {

// Runs on the calling thread (the Qt main thread), which ifdown and ifup block until
// they end. The programs get the interface name as their one argument, never through a
// shell. A program that ends with code n gives the status n × 256, one that does not
// start 127 × 256, one that crashes -1.
class NetworkCardConfigurator
{
public:
    // Everything given must outlive the configurator.
    NetworkCardConfigurator(Oru::Wy::Core::ILoggerFactory& loggerFactory, Oru::Wy::Qt::Core::IProcessFactory& processes,
                            const QString& ifdownProgram = "ifdown", const QString& ifupProgram = "ifup",
                            const std::string& interfacesPath = NetworkCardConfigurationFile::SystemPath,
                            NetworkCardsCreator cards = &Oru::Wy::Core::INetworkCards::Create);

    // On the host's primary interface ("eth0" without one).
    void Configure(const Oru::Wy::Core::NetworkSettings& settings);
    // Takes the interface down (its status ignored), replaces the interface file and
    // brings the interface up. When the file cannot be replaced the interface is brought
    // up again on the old file before the file's QuellanException is thrown. A failing
    // ifup throws QuellanException "Impossible to bring up interface: " + name, with the
    // status as code.
    void Configure(const char* interfaceName, const Oru::Wy::Core::NetworkSettings& settings);
    void EditConfiguration(const Oru::Wy::Core::NetworkSettings& settings, const std::string& interfaceName);
    void BringDown(const char* interfaceName);
    void BringUp(const char* interfaceName);

    // The same on the system's programs and interface file.
    static void SaveIPv4Settings(Oru::Wy::Core::ILoggerFactory& loggerFactory,
                                 const Oru::Wy::Core::NetworkSettings& settings);
    static void SaveIPv4Settings(Oru::Wy::Core::ILoggerFactory& loggerFactory, const char* interfaceName,
                                 const Oru::Wy::Core::NetworkSettings& settings);
    static void EditSystemNetworkConfiguration(Oru::Wy::Core::ILoggerFactory& loggerFactory,
                                               const Oru::Wy::Core::NetworkSettings& settings,
                                               const std::string& interfaceName);
    static void BringDownInterface(const char* interfaceName);
    static void BringUpInterface(const char* interfaceName);

private:
    int Run(const QString& program, const char* interfaceName);

    Oru::Wy::Core::ILoggerFactory& _loggerFactory;
    Oru::Wy::Qt::Core::IProcessFactory& _processes;
    const QString _ifdownProgram;
    const QString _ifupProgram;
    const std::string _interfacesPath;
    NetworkCardsCreator _cards;
};

} // namespace Oru::Quellan::Infrastructure
