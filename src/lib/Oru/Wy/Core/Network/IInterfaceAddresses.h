// The source of the host's interface address list.
#pragma once

#include "Oru/Wy/Core/Network/IpAddress.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Oru::Wy::Core {

// One entry of the operating system's interface address list, converted from its C form.
struct InterfaceAddress
{
    std::string name;
    // The address family (AF_INET, AF_INET6, AF_PACKET, ...); AF_UNSPEC when the entry has
    // no address.
    int family = 0;
    // The interface flags (IFF_UP, IFF_BROADCAST, ...).
    unsigned int flags = 0;
    // The IPv4 fields are filled only for AF_INET entries, in host byte order.
    IpAddress address;
    IpAddress netmask;
    IpAddress broadcast;
};

class IInterfaceAddresses
{
public:
    virtual ~IInterfaceAddresses() = default;

    // Every entry in the operating system's order; nothing when no list can be read.
    virtual std::optional<std::vector<InterfaceAddress>> Read() const = 0;

    // The host's own list, read with getifaddrs on every call.
    static std::shared_ptr<IInterfaceAddresses> Create();
};

} // namespace Oru::Wy::Core
