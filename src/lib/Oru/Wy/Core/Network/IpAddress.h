// An IPv4 address held as one 32-bit number.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

namespace Oru::Wy::Core {

// Host byte order: the first number of the dotted text is the most significant byte.
// 0.0.0.0 stands for an address that is not set.
class IpAddress
{
public:
    constexpr IpAddress() = default;
    constexpr explicit IpAddress(uint32_t value) : _value(value) {}

    static const IpAddress _loopback;

    // "localhost" and "loopback" in any letter case give 127.0.0.1 and the empty text
    // 0.0.0.0; anything else must be four decimal numbers 0 to 255 as inet_pton reads them.
    // A failure, a null text included, gives 0.0.0.0 with the flag false.
    static std::pair<IpAddress, bool> TryParseIpv4(const char* text);
    // Throws PreCondition "PreCondition result Cannot parse ip " and the text on failure.
    static IpAddress ParseIpv4(const char* text);

    // Dotted decimal, most significant byte first, whatever the stream's number format.
    static std::ostream& ToStream(std::ostream& stream, unsigned int value);
    static std::string ToString(unsigned int value);
    std::string ToString() const { return ToString(_value); }

    // The address one below (0.0.0.0 stays 0.0.0.0).
    static IpAddress GetDefaultGateway(const IpAddress& address);

    constexpr uint32_t Value() const { return _value; }
    constexpr bool IsEmpty() const { return _value == 0; }

    // An unset address is in no subnet; otherwise the bits set in mask must agree.
    bool IsSameSubnet(const IpAddress& other, const IpAddress& mask) const;

    friend constexpr bool operator==(const IpAddress& a, const IpAddress& b) { return a._value == b._value; }
    friend constexpr bool operator!=(const IpAddress& a, const IpAddress& b) { return a._value != b._value; }

private:
    uint32_t _value = 0;
};

inline constexpr IpAddress IpAddress::_loopback{0x7F000001};

} // namespace Oru::Wy::Core
