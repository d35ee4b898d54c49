// The text form of the network settings.
#include "Oru/Wy/Core/Network/NetworkSettings.h"

#include <gtest/gtest.h>

using Oru::Wy::Core::IpAddress;
using Oru::Wy::Core::NetworkSettings;

// Checks that value-initialised settings hold five empty addresses, and that the text form prints
// four of them in a fixed order.
TEST(NetworkSettingsTest, ValueInitialisedIsAllZero)
{
    const NetworkSettings settings{};
    // Broadcast is checked here because the text below would not show a wrong value in it.
    for (const IpAddress& address :
         {settings.local, settings.workstation, settings.defaultGateway, settings.broadcast, settings.subnetMask})
        EXPECT_TRUE(address.IsEmpty());
    EXPECT_EQ("Local : 0.0.0.0 - Subnet Mask : 0.0.0.0 - Default Gateway : 0.0.0.0 - Workstation : 0.0.0.0",
              settings.ToString());
}

// Each address lands in its own slot of the text, and broadcast is not printed.
TEST(NetworkSettingsTest, ToStringNamesFourAddresses)
{
    NetworkSettings settings{};
    // Four different addresses are used, so two swapped slots would change the text.
    settings.local = IpAddress::ParseIpv4("192.168.1.10");
    settings.subnetMask = IpAddress::ParseIpv4("255.255.255.0");
    settings.defaultGateway = IpAddress::ParseIpv4("192.168.1.1");
    settings.workstation = IpAddress::ParseIpv4("192.168.1.2");
    // This value appears nowhere in the expected text, so printing broadcast would fail the
    // comparison.
    settings.broadcast = IpAddress::ParseIpv4("192.168.1.255");
    EXPECT_EQ("Local : 192.168.1.10 - Subnet Mask : 255.255.255.0 - Default Gateway : 192.168.1.1 - "
              "Workstation : 192.168.1.2",
              settings.ToString());
}
