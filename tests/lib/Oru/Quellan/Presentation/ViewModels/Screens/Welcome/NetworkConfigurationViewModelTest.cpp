// The welcome screen's four address models against the network settings.
#include "Oru/Quellan/Presentation/ViewModels/Screens/Welcome/NetworkConfigurationViewModel.h"

#include "Oru/Quellan/Domain/QuellanException.h"

#include "support/ExceptionText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Oru::Quellan::Domain::QuellanException;
using Oru::Quellan::Presentation::IpAddressViewModel;
using Oru::Quellan::Presentation::NetworkConfigurationViewModel;
using Oru::Wy::Core::IpAddress;
using Oru::Wy::Core::NetworkSettings;

// The tests pass a settings object holding five distinct addresses to the view model and check
// what moves in each direction. Initialize copies four of them into the address models, and Save
// checks those models and writes them back into the same object. Until Initialize runs, the models
// do not show the settings, so the address tests call it before they edit. A failed Save reports
// one message by exception, and the whole object is then compared with a fresh copy. The last test
// covers the two flags, which need no addresses.
NetworkSettings Settings()
{
    NetworkSettings settings{};
    settings.local = IpAddress::ParseIpv4("192.168.1.20");
    settings.workstation = IpAddress::ParseIpv4("192.168.1.5");
    settings.defaultGateway = IpAddress::ParseIpv4("192.168.1.1");
    settings.broadcast = IpAddress::ParseIpv4("192.168.1.255");
    settings.subnetMask = IpAddress::ParseIpv4("255.255.255.0");
    return settings;
}

// Only these five addresses are compared, so a field added to the settings must be added here
// before the failed-save test can notice a change to it.
bool SameSettings(const NetworkSettings& a, const NetworkSettings& b)
{
    return a.local == b.local && a.workstation == b.workstation && a.defaultGateway == b.defaultGateway
           && a.broadcast == b.broadcast && a.subnetMask == b.subnetMask;
}

// 300 is above 255, the largest value of an IPv4 byte, yet setData accepts it: the model keeps the
// wrong entry, and it is Save that refuses it. A failed ASSERT_TRUE leaves only this helper, not
// the calling test, and it compiles only because the helper returns void.
void Mark(IpAddressViewModel* model)
{
    ASSERT_TRUE(model->setData(model->index(0), QString("300"), IpAddressViewModel::EditRole));
}

// Catches models mapped to the wrong settings fields, or a constructor that loads them early.
TEST(NetworkConfigurationViewModelTest, InitializeLoadsTheFourModels)
{
    NetworkSettings settings = Settings();
    NetworkConfigurationViewModel configuration(settings);
    EXPECT_EQ(QStringLiteral("0.0.0.0"), configuration.GetIpAddress()->ToString());
    configuration.Initialize();
    EXPECT_EQ(QStringLiteral("192.168.1.20"), configuration.GetIpAddress()->ToString());
    EXPECT_EQ(QStringLiteral("255.255.255.0"), configuration.GetNetmask()->ToString());
    EXPECT_EQ(QStringLiteral("192.168.1.1"), configuration.GetGateway()->ToString());
    EXPECT_EQ(QStringLiteral("192.168.1.5"), configuration.GetStationIpAddress()->ToString());
    // The property must hand out the very object the getter returns, or edits made through the
    // property would miss the model that Save reads.
    EXPECT_EQ(configuration.GetGateway(),
              configuration.property("gateway").value<IpAddressViewModel*>());
    // A QObject parent deletes the children it still has, so the model must not be deleted by
    // whoever fetched it.
    EXPECT_EQ(&configuration, configuration.GetStationIpAddress()->parent());
}

// Catches a save that writes a field to the wrong place or touches the broadcast address.
TEST(NetworkConfigurationViewModelTest, SaveWritesTheEditedAddresses)
{
    NetworkSettings settings = Settings();
    NetworkConfigurationViewModel configuration(settings);
    configuration.Initialize();
    configuration.GetIpAddress()->Set(QStringLiteral("10.0.0.20"));
    configuration.GetNetmask()->Set(QStringLiteral("255.0.0.0"));
    configuration.GetGateway()->Set(QStringLiteral("10.0.0.1"));
    configuration.GetStationIpAddress()->Set(QStringLiteral("10.0.0.5"));
    configuration.Save();
    // The local variable itself has changed, so the view model refers to the caller's settings and
    // they must outlive it. Declaring the settings first ensures that here.
    EXPECT_EQ(IpAddress::ParseIpv4("10.0.0.20"), settings.local);
    EXPECT_EQ(IpAddress::ParseIpv4("255.0.0.0"), settings.subnetMask);
    EXPECT_EQ(IpAddress::ParseIpv4("10.0.0.1"), settings.defaultGateway);
    EXPECT_EQ(IpAddress::ParseIpv4("10.0.0.5"), settings.workstation);
    // The old broadcast address is expected although the new address and mask describe another
    // network.
    EXPECT_EQ(IpAddress::ParseIpv4("192.168.1.255"), settings.broadcast);
}

// Each flag spoils one address model before Save. The message belongs to the first spoiled one in
// checking order, not to all of them.
struct SaveCase
{
    const char* name;
    bool station;
    bool local;
    bool mask;
    bool gateway;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const SaveCase& value, std::ostream* out)
{
    *out << value.name;
}

class NetworkConfigurationSaveTest : public ::testing::TestWithParam<SaveCase>
{
};

// Catches a check in another order than workstation, local, mask, gateway, a wrong message,
// or a failed save that still changes some settings.
TEST_P(NetworkConfigurationSaveTest, NamesTheFirstWrongAddressAndWritesNothing)
{
    const SaveCase& check = GetParam();
    NetworkSettings settings = Settings();
    NetworkConfigurationViewModel configuration(settings);
    configuration.Initialize();
    // This valid edit is what exposes a partial save. In the "Gateway" case only the last check
    // fails, so a Save that wrote each address right after checking it would already have stored
    // 10.0.0.20.
    configuration.GetIpAddress()->Set(QStringLiteral("10.0.0.20"));
    if (check.station)
        Mark(configuration.GetStationIpAddress());
    if (check.local)
        Mark(configuration.GetIpAddress());
    if (check.mask)
        Mark(configuration.GetNetmask());
    if (check.gateway)
        Mark(configuration.GetGateway());

    EXPECT_EQ(check.message, Oru::Testing::WhatOf<QuellanException>([&] { configuration.Save(); }, "none"));
    EXPECT_TRUE(SameSettings(Settings(), settings));
}

// Cases with several flags pin the order: "LocalAndMask" spoils both, and the local message wins
// because that check comes first. The names become part of the test names, so they must be unique
// and contain no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Marks, NetworkConfigurationSaveTest,
    ::testing::Values(SaveCase{"WorkstationAndGateway", true, false, false, true, "Invalid Pmx Wyn Box address"},
                      SaveCase{"LocalAndMask", false, true, true, false, "Invalid local address"},
                      SaveCase{"MaskAndGateway", false, false, true, true, "Invalid sub net mask"},
                      SaveCase{"Gateway", false, false, false, true, "Invalid gateway address"},
                      SaveCase{"All", true, true, true, true, "Invalid Pmx Wyn Box address"}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return info.param.name; });

// Catches a setter that signals without a change.
TEST(NetworkConfigurationViewModelTest, FlagsSignalOnlyOnChange)
{
    NetworkSettings settings{};
    NetworkConfigurationViewModel configuration(settings);
    std::vector<std::string> events;
    QObject::connect(&configuration, &NetworkConfigurationViewModel::editableChanged,
                     [&] { events.push_back("editable"); });
    QObject::connect(&configuration, &NetworkConfigurationViewModel::validConnectionChanged,
                     [&] { events.push_back("valid"); });
    EXPECT_TRUE(configuration.IsEditable());
    EXPECT_FALSE(configuration.IsValidConnection());
    configuration.SetEditable(true);
    // Setting by name goes through the meta-object. With a misspelt name Qt would only add a
    // dynamic property, and no "editable" event would arrive.
    configuration.setProperty("editable", false);
    configuration.SetValidConnection(false);
    configuration.SetValidConnection(true);
    // Four sets give two events: editable starts true and valid starts false, so the first and
    // third calls repeat the current value.
    EXPECT_THAT(events, ::testing::ElementsAre("editable", "valid"));
    EXPECT_FALSE(configuration.property("editable").toBool());
    EXPECT_TRUE(configuration.property("validConnection").toBool());
}

} // namespace
