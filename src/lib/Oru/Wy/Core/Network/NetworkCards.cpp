// Walking the IPv4 interface list and reading and raising interface flags.
#include "Oru/Wy/Core/Network/NetworkCards.h"

#include "Oru/Wy/Core/Exception.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <net/if.h>
#include <sys/socket.h>
#include <system_error>

namespace Oru::Wy::Core {

namespace {

// The longest name that fits the request's name field with its terminating zero.
constexpr size_t MaxInterfaceName = IFNAMSIZ - 1;

// Closes the socket on every way out.
class OpenedSocket
{
public:
    // Holds only a reference, so control must outlive this object. The socket must already be
    // open, because the destructor closes it unconditionally.
    OpenedSocket(IInterfaceControl& control, int socket) : _control(control), _socket(socket) {}
    ~OpenedSocket() { _control.CloseSocket(_socket); }
    // A copy would close the same descriptor a second time.
    OpenedSocket(const OpenedSocket&) = delete;
    OpenedSocket& operator=(const OpenedSocket&) = delete;

    int Get() const { return _socket; }

private:
    IInterfaceControl& _control;
    int _socket;
};

[[noreturn]] void ThrowSystem(SourceInfo source, int code, const char* message)
{
    throw Exception::System(source, code, std::system_category(), message);
}

void PrintError(const char* prefix, int code)
{
    // perror takes its text from errno, so the code that was passed around as a return value is
    // put back there first.
    errno = code;
    std::perror(prefix);
}

} // namespace

std::shared_ptr<INetworkCards> INetworkCards::Create()
{
    return std::make_shared<NetworkCards>();
}

NetworkCards::NetworkCards() : NetworkCards(IInterfaceAddresses::Create()) {}

NetworkCards::NetworkCards(std::shared_ptr<IInterfaceAddresses> addresses) : _addresses(std::move(addresses))
{
    // Tests the member, because the parameter has already been moved from.
    PRECONDITION(_addresses != nullptr);
}

bool NetworkCards::Iterate(const Visitor& visitor) const
{
    const auto entries = _addresses->Read();
    // An unreadable list ends like an empty one: no visits and a result of true.
    if (!entries)
        return true;
    try {
        for (const InterfaceAddress& entry : *entries) {
            if (entry.family != AF_INET || entry.address == IpAddress::_loopback)
                continue;
            const IpAddress broadcast = (entry.flags & IFF_BROADCAST) != 0 ? entry.broadcast : IpAddress();
            if (!visitor(entry.name.c_str(), entry.address, entry.netmask, broadcast))
                return false;
        }
    } catch (...) {
        return false;
    }
    return true;
}

std::string NetworkCards::GetPrimaryName() const
{
    std::string name;
    // Returning false ends the walk at the first entry. The name is copied because the pointer
    // refers to the list that Iterate destroys on return; without a visit it stays empty.
    Iterate([&name](const char* interfaceName, const IpAddress&, const IpAddress&, const IpAddress&) {
        name = interfaceName;
        return false;
    });
    return name;
}

IpAddress NetworkCards::GetPrimaryIp() const
{
    IpAddress primary;
    Iterate([&primary](const char*, const IpAddress& address, const IpAddress&, const IpAddress&) {
        primary = address;
        return false;
    });
    return primary;
}

NetworkSettings NetworkCards::GetSettings(const IpAddress& address) const
{
    // Held across the test, the walk and the fill, so concurrent first callers cannot both fill
    // the settings. The others wait while the list is read.
    MutexLock lock(_mutex);
    // A non-zero local address marks the settings as filled. A search without a match leaves it
    // zero, so the next call reads the list again.
    if (!_settings.local.IsEmpty())
        return _settings;
    // The visitor runs inside Iterate, under the lock taken here.
    Iterate([this, &address](const char*, const IpAddress& own, const IpAddress& netmask,
                             const IpAddress& broadcast) ORU_REQUIRES(_mutex) {
        if (!address.IsEmpty() && !own.IsSameSubnet(address, netmask))
            return true;
        _settings.local = own;
        _settings.broadcast = broadcast;
        _settings.subnetMask = netmask;
        return false;
    });
    return _settings;
}

bool NetworkCards::IsInterfaceOnline(const std::string& name)
{
    const auto control = IInterfaceControl::Create();
    return IsInterfaceOnline(name, *control);
}

bool NetworkCards::IsInterfaceOnline(const std::string& name, IInterfaceControl& control)
{
    // A longer name would be cut to another interface's name, so it is refused outright.
    if (name.size() > MaxInterfaceName) {
        PrintError("SIOCGIFFLAGS", EINVAL);
        return false;
    }
    int socket = -1;
    // Without a socket the flag request is what fails, so it is reported under its name.
    if (const int code = control.OpenSocket(socket); code != 0) {
        PrintError("SIOCGIFFLAGS", code);
        return false;
    }
    // Created only after the open succeeded, so a failed open closes nothing; from here each
    // return closes the socket.
    const OpenedSocket opened(control, socket);
    int flags = 0;
    if (const int code = control.GetFlags(opened.Get(), name.c_str(), flags); code != 0) {
        PrintError("SIOCGIFFLAGS", code);
        return false;
    }
    return (flags & IFF_UP) != 0;
}

void NetworkCards::SwitchDevireNetworkInterfaceUp(const char* name)
{
    const auto control = IInterfaceControl::Create();
    SwitchDevireNetworkInterfaceUp(name, *control);
}

void NetworkCards::SwitchDevireNetworkInterfaceUp(const char* name, IInterfaceControl& control)
{
    const char* interfaceName = name != nullptr ? name : "eth0";
    // Checked before a socket is opened, so that a cut name cannot raise a different interface.
    if (std::strlen(interfaceName) > MaxInterfaceName)
        ThrowSystem(ORU_SOURCE_INFO, EINVAL, "Impossible to bring up network interface.");
    int socket = -1;
    if (const int code = control.OpenSocket(socket); code != 0)
        ThrowSystem(ORU_SOURCE_INFO, code, "Impossible to create socket.");
    // ThrowSystem leaves by exception, and this guard still closes the socket then.
    const OpenedSocket opened(control, socket);
    // The current flags are kept: only IFF_UP is added.
    int flags = 0;
    if (const int code = control.GetFlags(opened.Get(), interfaceName, flags); code != 0)
        ThrowSystem(ORU_SOURCE_INFO, code, "Impossible to bring up network interface.");
    // The request replaces the whole flag word, so the bits just read are sent back with it:
    // 0x1002 becomes 0x1003. An interface that is already up is simply set again.
    if (const int code = control.SetFlags(opened.Get(), interfaceName, flags | IFF_UP); code != 0)
        ThrowSystem(ORU_SOURCE_INFO, code, "Impossible to bring up network interface.");
}

} // namespace Oru::Wy::Core
