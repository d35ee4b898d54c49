// Parsing, printing and subnet tests of IPv4 addresses.
#include "Oru/Wy/Core/Network/IpAddress.h"

#include "Oru/Wy/Core/Exception.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>

namespace Oru::Wy::Core {

// Text goes through inet_pton and ntohl into one host-order number, ToString shifts the bytes back
// out, and the subnet test masks that same number. ParseIpv4 relies on TryParseIpv4 and turns its
// failure flag into an exception.
std::pair<IpAddress, bool> IpAddress::TryParseIpv4(const char* text)
{
    if (text == nullptr)
        return {IpAddress(), false};
    if (::strcasecmp(text, "localhost") == 0 || ::strcasecmp(text, "loopback") == 0)
        return {_loopback, true};
    // Handled before inet_pton, which would reject an empty text.
    if (*text == '\0')
        return {IpAddress(), true};
    in_addr address{};
    if (::inet_pton(AF_INET, text, &address) != 1)
        return {IpAddress(), false};
    return {IpAddress(ntohl(address.s_addr)), true};
}

IpAddress IpAddress::ParseIpv4(const char* text)
{
    PRECONDITION(text != nullptr);
    const auto [address, result] = TryParseIpv4(text);
    PRECONDITION(result, std::string("Cannot parse ip ") + text);
    return address;
}

std::string IpAddress::ToString(unsigned int value)
{
    return std::to_string((value >> 24) & 0xFF) + '.' + std::to_string((value >> 16) & 0xFF) + '.' +
           std::to_string((value >> 8) & 0xFF) + '.' + std::to_string(value & 0xFF);
}

std::ostream& IpAddress::ToStream(std::ostream& stream, unsigned int value)
{
    return stream << ToString(value);
}

IpAddress IpAddress::GetDefaultGateway(const IpAddress& address)
{
    // Zero is passed through because the unsigned subtraction would wrap it to 255.255.255.255.
    return address.IsEmpty() ? address : IpAddress(address._value - 1);
}

bool IpAddress::IsSameSubnet(const IpAddress& other, const IpAddress& mask) const
{
    return _value != 0 && ((_value ^ other._value) & mask._value) == 0;
}

} // namespace Oru::Wy::Core
