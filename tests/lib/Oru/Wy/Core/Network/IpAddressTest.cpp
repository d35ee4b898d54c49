// Parsing, printing and subnet tests of IPv4 addresses.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Network/IpAddress.h"

#include <gtest/gtest.h>

#include <sstream>

using Oru::Wy::Core::IpAddress;
namespace Exception = Oru::Wy::Core::Exception;

TEST(IpAddressTest, TryParseIpv4)
{
    struct Case
    {
        const char* text;
        uint32_t value;
        bool ok;
    };
    const Case cases[] = {
        {"LocalHost", 0x7F000001, true},
        {"loopback", 0x7F000001, true},
        {"LOOPBACK", 0x7F000001, true},
        {"", 0, true},
        {"192.168.1.10", 0xC0A8010A, true},
        {"0.0.0.0", 0, true},
        {"255.255.255.255", 0xFFFFFFFF, true},
        {"10.0.0.5", 0x0A000005, true},
        {"192.168.1", 0, false},
        {"256.1.1.1", 0, false},
        {"1.2.3.4.5", 0, false},
        {"01.2.3.4", 0, false},
        {"0x7f.0.0.1", 0, false},
        {" 1.2.3.4", 0, false},
        {"1.2.3.4 ", 0, false},
        {"localhost.", 0, false},
        {"abc", 0, false},
        {"::1", 0, false},
    };
    for (const Case& c : cases) {
        const auto [address, ok] = IpAddress::TryParseIpv4(c.text);
        EXPECT_EQ(c.value, address.Value()) << c.text;
        EXPECT_EQ(c.ok, ok) << c.text;
    }
    // Null is refused, whereas the empty text in the table is accepted, though both give the unset
    // address.
    const auto [address, ok] = IpAddress::TryParseIpv4(nullptr);
    EXPECT_TRUE(address.IsEmpty());
    EXPECT_FALSE(ok);
}

TEST(IpAddressTest, ParseIpv4ThrowsWithTheText)
{
    EXPECT_EQ(0xC0A8010Au, IpAddress::ParseIpv4("192.168.1.10").Value());
    EXPECT_EQ(IpAddress::_loopback, IpAddress::ParseIpv4("localhost"));
    EXPECT_TRUE(IpAddress::ParseIpv4("").IsEmpty());
    try {
        IpAddress::ParseIpv4("abc");
        FAIL();
    } catch (const Exception::PreCondition& e) {
        EXPECT_STREQ("PreCondition result Cannot parse ip abc", e.what());
    }
    EXPECT_THROW(IpAddress::ParseIpv4(nullptr), Exception::PreCondition);
}

TEST(IpAddressTest, PrintsDottedDecimalMostSignificantFirst)
{
    const std::pair<uint32_t, const char*> cases[] = {
        {0xC0A8010A, "192.168.1.10"}, {0, "0.0.0.0"}, {0xFFFFFFFF, "255.255.255.255"},
        {0x7F000001, "127.0.0.1"},    {0x0A00FF05, "10.0.255.5"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(text, IpAddress::ToString(value));
        EXPECT_EQ(text, IpAddress(value).ToString());
        std::ostringstream stream;
        // The numbers stay decimal whatever the stream was set to.
        stream << std::hex;
        // The bar is chained to the returned stream, which shows that ToStream hands back the same
        // stream and adds nothing after the address.
        IpAddress::ToStream(stream, value) << '|';
        EXPECT_EQ(std::string(text) + "|", stream.str());
    }
}

TEST(IpAddressTest, IsSameSubnet)
{
    const IpAddress a = IpAddress::ParseIpv4("192.168.1.10");
    const IpAddress b = IpAddress::ParseIpv4("192.168.1.200");
    EXPECT_TRUE(a.IsSameSubnet(b, IpAddress::ParseIpv4("255.255.255.0")));
    EXPECT_FALSE(a.IsSameSubnet(b, IpAddress::ParseIpv4("255.255.255.128")));
    // A zero mask ignores every bit, so two set addresses always match.
    EXPECT_TRUE(a.IsSameSubnet(IpAddress::ParseIpv4("10.0.0.1"), IpAddress()));
    EXPECT_TRUE(a.IsSameSubnet(a, IpAddress::ParseIpv4("255.255.255.255")));
    // An unset address is never in a subnet, not even in its own.
    EXPECT_FALSE(IpAddress().IsSameSubnet(IpAddress(), IpAddress()));
    EXPECT_FALSE(IpAddress().IsSameSubnet(a, IpAddress::ParseIpv4("255.255.255.0")));
}

TEST(IpAddressTest, DefaultGatewayIsOneBelow)
{
    EXPECT_EQ(IpAddress::ParseIpv4("192.168.1.254"),
              IpAddress::GetDefaultGateway(IpAddress::ParseIpv4("192.168.1.255")));
    // The subtraction works on the whole number, so it borrows across the parts. The unset address
    // below stays unset instead of wrapping round to 255.255.255.255.
    EXPECT_EQ(IpAddress::ParseIpv4("10.0.0.255"), IpAddress::GetDefaultGateway(IpAddress::ParseIpv4("10.0.1.0")));
    EXPECT_EQ(IpAddress(), IpAddress::GetDefaultGateway(IpAddress()));
}

TEST(IpAddressTest, ValueSemantics)
{
    EXPECT_TRUE(IpAddress().IsEmpty());
    EXPECT_EQ(0x7F000001u, IpAddress::_loopback.Value());
    EXPECT_NE(IpAddress::_loopback, IpAddress());
}
