// The host's IPv4 interfaces read from an interface address list, and interface flag control.
#pragma once

#include "Oru/Wy/Core/Network/IInterfaceAddresses.h"
#include "Oru/Wy/Core/Network/IInterfaceControl.h"
#include "Oru/Wy/Core/Network/INetworkCards.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <memory>
#include <string>

namespace Oru::Wy::Core {

class NetworkCards : public INetworkCards
{
public:
    // Over the host's own interface list.
    NetworkCards();
    explicit NetworkCards(std::shared_ptr<IInterfaceAddresses> addresses);

    // The first IPv4 interface other than 127.0.0.1 in the list's order.
    std::string GetPrimaryName() const override;
    IpAddress GetPrimaryIp() const override;
    // The settings found first are kept: once an interface has matched, later calls return
    // them whatever the address. Workstation and default gateway stay 0.0.0.0.
    NetworkSettings GetSettings(const IpAddress& address) const override;
    // Visits every IPv4 entry other than 127.0.0.1. Returns false when the visitor stopped
    // the walk or threw; the exception is swallowed.
    bool Iterate(const Visitor& visitor) const override;

    // Whether the interface's IFF_UP flag is set; false, with the system error on standard
    // error, when the flags cannot be read or the name is longer than 15 characters.
    static bool IsInterfaceOnline(const std::string& name);
    static bool IsInterfaceOnline(const std::string& name, IInterfaceControl& control);

    // Adds IFF_UP to the interface's flags (a null name means "eth0"). Throws
    // Exception::System with errno when the socket cannot be opened or the flags cannot be
    // read or set, and with EINVAL for a name longer than 15 characters.
    static void SwitchDevireNetworkInterfaceUp(const char* name);
    static void SwitchDevireNetworkInterfaceUp(const char* name, IInterfaceControl& control);

private:
    std::shared_ptr<IInterfaceAddresses> _addresses;
    // Guards _settings, which GetSettings fills on first success while other threads may
    // read it through the shared object.
    mutable Mutex _mutex;
    mutable NetworkSettings _settings ORU_GUARDED_BY(_mutex) = {};
};

} // namespace Oru::Wy::Core
