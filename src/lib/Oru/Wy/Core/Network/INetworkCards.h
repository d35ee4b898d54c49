// The host's IPv4 interfaces: the primary one and the settings of the one serving an address.
#pragma once

#include "Oru/Wy/Core/Network/IpAddress.h"
#include "Oru/Wy/Core/Network/NetworkSettings.h"

#include <functional>
#include <memory>
#include <string>

namespace Oru::Wy::Core {

class INetworkCards
{
public:
    // Receives the name, address, netmask and broadcast address (0.0.0.0 without one) of
    // one IPv4 interface; returns true to go on, false to stop.
    using Visitor = std::function<bool(const char* name, const IpAddress& address, const IpAddress& netmask,
                                       const IpAddress& broadcast)>;

    virtual ~INetworkCards() = default;

    virtual std::string GetPrimaryName() const = 0;
    virtual IpAddress GetPrimaryIp() const = 0;
    virtual NetworkSettings GetSettings(const IpAddress& address) const = 0;
    virtual bool Iterate(const Visitor& visitor) const = 0;

    // Network cards over the host's own interface list.
    static std::shared_ptr<INetworkCards> Create();
};

} // namespace Oru::Wy::Core
