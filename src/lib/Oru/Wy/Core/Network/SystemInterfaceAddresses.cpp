// The interface address list read from the operating system with getifaddrs.
#include "Oru/Wy/Core/Network/IInterfaceAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace Oru::Wy::Core {

namespace {

// Read walks the linked list that getifaddrs allocates and converts each node into an
// InterfaceAddress that owns its data, so the result stays valid after the C list is freed. Ipv4Of
// turns socket addresses into host-order numbers, and the deleter lets a unique_ptr release the
// list.
struct IfAddrsDeleter
{
    void operator()(ifaddrs* list) const { ::freeifaddrs(list); }
};

IpAddress Ipv4Of(const sockaddr* address)
{
    // The family is checked before the cast, since only an AF_INET address has the sockaddr_in
    // layout; a missing netmask becomes 0.0.0.0.
    if (address == nullptr || address->sa_family != AF_INET)
        return IpAddress();
    return IpAddress(ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr));
}

class SystemInterfaceAddresses : public IInterfaceAddresses
{
public:
    std::optional<std::vector<InterfaceAddress>> Read() const override
    {
        ifaddrs* first = nullptr;
        if (::getifaddrs(&first) != 0)
            return std::nullopt;
        // Takes ownership before the vector and strings allocate, so an exception there still
        // frees the list.
        const std::unique_ptr<ifaddrs, IfAddrsDeleter> list(first);
        std::vector<InterfaceAddress> entries;
        for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
            InterfaceAddress converted;
            converted.name = entry->ifa_name != nullptr ? entry->ifa_name : "";
            // getifaddrs may report an interface without an address, so the pointer is tested
            // before its family is read.
            converted.family = entry->ifa_addr != nullptr ? entry->ifa_addr->sa_family : AF_UNSPEC;
            converted.flags = entry->ifa_flags;
            if (converted.family == AF_INET) {
                converted.address = Ipv4Of(entry->ifa_addr);
                converted.netmask = Ipv4Of(entry->ifa_netmask);
                // The union holds the peer address instead on a point-to-point link.
                if ((entry->ifa_flags & IFF_BROADCAST) != 0)
                    converted.broadcast = Ipv4Of(entry->ifa_broadaddr);
            }
            entries.push_back(std::move(converted));
        }
        return entries;
    }
};

} // namespace

std::shared_ptr<IInterfaceAddresses> IInterfaceAddresses::Create()
{
    return std::make_shared<SystemInterfaceAddresses>();
}

} // namespace Oru::Wy::Core
