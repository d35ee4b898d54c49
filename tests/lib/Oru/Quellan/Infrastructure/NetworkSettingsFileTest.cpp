// launcher.cfg: its bytes, its reading and the choice of the first settings.
#include "Oru/Quellan/Infrastructure/FileConfiguration.h"
#include "Oru/Quellan/Infrastructure/FileConfigurationNetworkSettingsSerialization.h"
#include "Oru/Quellan/Infrastructure/NetworkSettingsConverters.h"
#include "Oru/Quellan/Infrastructure/NetworkSettingsSelection.h"
#include "Oru/Common/Serialization/Json/JsonSerializer.h"
#include "Oru/Wy/Core/Network/NetworkCards.h"

#include "support/FailingFileSync.h"
#include "support/FakeInterfaceAddresses.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <net/if.h>
#include <sys/socket.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;
using Oru::Quellan::Infrastructure::FileConfiguration;
using Oru::Quellan::Infrastructure::FileConfigurationNetworkSettingsSerialization;
using Oru::Quellan::Infrastructure::IpAddressToJsonConverter;
using Oru::Quellan::Infrastructure::NetworkSettingsSelection;
using Oru::Testing::FailingFileSync;
using Oru::Testing::FakeInterfaceAddresses;
using Oru::Testing::ReadFile;
using Oru::Testing::TemporaryFolder;
using Oru::Wy::Core::InterfaceAddress;
using Oru::Wy::Core::IpAddress;
using Oru::Wy::Core::NetworkCards;
using Oru::Wy::Core::NetworkSettings;

namespace {

IpAddress Ip(const char* text)
{
    return IpAddress::ParseIpv4(text);
}

// The gateway comes first and the workstation second. Both are plain text, so the compiler does
// not notice a swap. The braces clear the remaining fields.
NetworkSettings Settings(const char* gateway, const char* workstation)
{
    NetworkSettings settings{};
    settings.defaultGateway = Ip(gateway);
    settings.workstation = Ip(workstation);
    return settings;
}

// Gives each test its own folder for launcher.cfg, so the bytes can be prepared and read back
// directly, without going through the code under test.
class NetworkSettingsFileTest : public ::testing::Test
{
protected:
    fs::path Path() const { return folder.Path() / "launcher.cfg"; }
    // Builds a new object for every call, so a reading cannot profit from values kept by an
    // earlier writing. The folder is passed with a trailing slash.
    FileConfigurationNetworkSettingsSerialization Serialization() const
    {
        return FileConfigurationNetworkSettingsSerialization(folder.Path().string() + "/");
    }
    // Replaces the whole file and adds no line break, so the file holds exactly the given bytes.
    void WriteText(const std::string& text) const { std::ofstream(Path(), std::ios::binary) << text; }

    TemporaryFolder folder{"launcher-cfg"};
};

TEST(FileConfigurationTest, PathIsTheConfigurationFolderAndTheName)
{
    // Folder and name are simply joined: the second case shows that dots in the name are neither
    // resolved nor rejected.
    EXPECT_EQ("/usr/share/config/launcher.cfg", FileConfiguration::GetFilePath("launcher.cfg"));
    EXPECT_EQ("/usr/share/config/../x", FileConfiguration::GetFilePath("../x"));
}

// Catches a wrong key order, blanks, a line break, or a key written for 0.0.0.0.
TEST_F(NetworkSettingsFileTest, WriteGivesTheCompactObject)
{
    struct Case
    {
        const char* gateway;
        const char* workstation;
        std::string bytes;
    };
    const Case cases[] = {
        {"192.168.1.1", "192.168.1.50", R"({"Gateway":"192.168.1.1","PmxUiBox":"192.168.1.50"})"},
        {"0.0.0.0", "0.0.0.0", "{}"},
        {"10.0.0.1", "0.0.0.0", R"({"Gateway":"10.0.0.1"})"},
        {"0.0.0.0", "10.0.0.5", R"({"PmxUiBox":"10.0.0.5"})"},
    };
    for (const auto& c : cases) {
        NetworkSettings settings = Settings(c.gateway, c.workstation);
        // These three fields are filled so that the expected bytes prove they are not written to
        // the file.
        settings.local = Ip("192.168.1.20");
        settings.subnetMask = Ip("255.255.255.0");
        settings.broadcast = Ip("192.168.1.255");
        Serialization().Write(settings);
        // The cases write to the same file in turn, so the two bytes of the second case also show
        // that nothing of the 51 bytes before them remains.
        EXPECT_EQ(c.bytes, ReadFile(Path()));
    }
    EXPECT_EQ(51u, std::string(R"({"Gateway":"192.168.1.1","PmxUiBox":"192.168.1.50"})").size());
    EXPECT_EQ(22u, std::string(R"({"Gateway":"10.0.0.1"})").size());
}

// Catches a failed write that is reported as success or that damages the old file.
TEST_F(NetworkSettingsFileTest, FailedSaveReturnsFalseAndKeepsTheOldFile)
{
    // The blank at the end is not part of the compact form, so rewriting the file would show even
    // if the values were the same.
    WriteText(R"({"PmxUiBox":"10.0.0.5"} )");
    const FailingFileSync sync(EIO);
    FileConfigurationNetworkSettingsSerialization serialization(folder.Path().string() + "/", sync);
    // Save tells the caller about the failure, while Write further down returns nothing and must
    // not throw either.
    EXPECT_FALSE(serialization.Save(Path().string(), Settings("10.0.0.1", "10.0.0.2")));
    // The count shows that the writing got as far as the sync step and failed there, not earlier.
    EXPECT_EQ(1, sync.calls);
    EXPECT_EQ(R"({"PmxUiBox":"10.0.0.5"} )", ReadFile(Path()));
    EXPECT_NO_THROW(serialization.Write(Settings("10.0.0.1", "10.0.0.2")));
    EXPECT_EQ(R"({"PmxUiBox":"10.0.0.5"} )", ReadFile(Path()));

    // A missing folder is not created on the way; the save just fails.
    EXPECT_FALSE(Serialization().Save((folder.Path() / "missing" / "launcher.cfg").string(), {}));
    EXPECT_TRUE(Serialization().Save(Path().string(), Settings("10.0.0.1", "0.0.0.0")));
    EXPECT_EQ(R"({"Gateway":"10.0.0.1"})", ReadFile(Path()));
}

// Catches a reading that resets fields the file does not hold, reports bad files, or
// applies values of the wrong type.
TEST_F(NetworkSettingsFileTest, ReadChangesOnlyTheFieldsApplied)
{
    struct Case
    {
        const char* name;
        // Without a value there is no file at all, which is a different case from a file without
        // content.
        std::optional<std::string> text;
        const char* workstation;
        const char* gateway;
    };
    // Before each read: workstation 10.0.0.9, gateway 10.0.0.254.
    const Case cases[] = {
        {"both", R"({"Gateway":"192.168.1.1","PmxUiBox":"192.168.1.50","Other":1})", "192.168.1.50", "192.168.1.1"},
        {"empty workstation", R"({"PmxUiBox":"","Gateway":"10.0.0.1"})", "0.0.0.0", "10.0.0.1"},
        {"gateway no address", R"({"PmxUiBox":"10.0.0.5","Gateway":"router"})", "10.0.0.5", "10.0.0.254"},
        {"workstation a number", R"({"PmxUiBox":17,"Gateway":""})", "10.0.0.9", "0.0.0.0"},
        {"workstation no address", R"({"PmxUiBox":"box"})", "10.0.0.9", "10.0.0.254"},
        {"localhost", R"({"PmxUiBox":"localhost"})", "127.0.0.1", "10.0.0.254"},
        {"missing", std::nullopt, "10.0.0.9", "10.0.0.254"},
        {"empty", "", "10.0.0.9", "10.0.0.254"},
        {"not JSON", "{\"PmxUiBox\":", "10.0.0.9", "10.0.0.254"},
        {"array", R"(["10.0.0.5"])", "10.0.0.9", "10.0.0.254"},
        {"number", "42", "10.0.0.9", "10.0.0.254"},
        {"null", "null", "10.0.0.9", "10.0.0.254"},
    };
    for (const auto& c : cases) {
        // Takes away the text of the previous case, otherwise the missing case would read it.
        fs::remove(Path());
        if (c.text)
            WriteText(*c.text);
        NetworkSettings settings = Settings("10.0.0.254", "10.0.0.9");
        // The file has no key for this field, so it must come through each reading unchanged.
        settings.local = Ip("1.2.3.4");
        EXPECT_NO_THROW(Serialization().Read(settings)) << c.name;
        EXPECT_EQ(c.workstation, settings.workstation.ToString()) << c.name;
        EXPECT_EQ(c.gateway, settings.defaultGateway.ToString()) << c.name;
        EXPECT_EQ("1.2.3.4", settings.local.ToString()) << c.name;
    }
}

// Catches a folder in the place of the file that is read or that throws.
TEST_F(NetworkSettingsFileTest, FolderInThePlaceOfTheFileChangesNothing)
{
    fs::create_directory(Path());
    NetworkSettings settings = Settings("10.0.0.254", "10.0.0.9");
    EXPECT_NO_THROW(Serialization().Read(settings));
    EXPECT_EQ("10.0.0.9", settings.workstation.ToString());
    EXPECT_FALSE(Serialization().Save(Path().string(), settings));
    // The failed save must not have removed the folder or put a file in its place.
    EXPECT_TRUE(fs::is_directory(Path()));
}

TEST(IpAddressToJsonConverterTest, WritesTheKeyIpOnlyForAnAddress)
{
    for (const auto& [address, text] : {std::pair<const char*, std::string>{"10.1.2.3", R"({"Ip":"10.1.2.3"})"},
                                        std::pair<const char*, std::string>{"0.0.0.0", "{}"}}) {
        Oru::Common::Serialization::Json::Stringer stringer;
        // The converter writes just the member, so the caller opens and closes the object around
        // it. That is why an unset address gives an empty object and still counts as success.
        stringer.Object();
        EXPECT_TRUE(IpAddressToJsonConverter().To(Ip(address), stringer).success);
        stringer.CloseObject();
        EXPECT_EQ(text, stringer.Text());
    }
}

// Every entry gets the same flags, lo included, so the flags cannot tell the loopback card from
// eth0 in these tests.
InterfaceAddress Ipv4(const char* name, const char* address, const char* netmask, const char* broadcast)
{
    return {name, AF_INET, IFF_UP | IFF_BROADCAST, Ip(address), Ip(netmask), Ip(broadcast)};
}

// Feeds the selection with scripted interface entries and counts how often it asks for the network
// cards. A test calls Use first, then passes Cards() to the selection.
class NetworkSettingsSelectionTest : public ::testing::Test
{
protected:
    void Use(std::vector<InterfaceAddress> entries)
    {
        addresses = std::make_shared<FakeInterfaceAddresses>(std::move(entries));
    }
    Oru::Quellan::Infrastructure::NetworkCardsCreator Cards()
    {
        // The lambda reads addresses when it is run and not when it is made, so Use has to be
        // called before the selection asks for the cards.
        return [this] {
            ++created;
            return std::make_shared<NetworkCards>(addresses);
        };
    }

    std::shared_ptr<FakeInterfaceAddresses> addresses;
    // Counts runs of the creator. Whether the cards were then read is counted separately by the
    // addresses object.
    int created = 0;
};

// Catches a selection that keeps a gateway without a workstation, loses the file's
// values, or invents settings without an interface.
TEST_F(NetworkSettingsSelectionTest, OneCandidateAsTheLauncherBuildsIt)
{
    struct Case
    {
        const char* name;
        const char* workstation;
        const char* gateway;
        bool interface;
        NetworkSettings expected;
    };
    // What the interface alone supplies. The two copies below add the values that are expected to
    // come from the file.
    NetworkSettings found{};
    found.local = Ip("192.168.1.20");
    found.subnetMask = Ip("255.255.255.0");
    found.broadcast = Ip("192.168.1.255");
    NetworkSettings withFile = found;
    withFile.workstation = Ip("192.168.1.50");
    withFile.defaultGateway = Ip("192.168.1.1");
    NetworkSettings withoutGateway = found;
    withoutGateway.workstation = Ip("192.168.1.50");
    // A gateway without a workstation is dropped, so the third case expects just the interface's
    // values. Without a usable interface even a complete candidate gives settings with nothing
    // set.
    const Case cases[] = {
        {"workstation and gateway", "192.168.1.50", "192.168.1.1", true, withFile},
        {"workstation alone", "192.168.1.50", "0.0.0.0", true, withoutGateway},
        {"gateway alone", "0.0.0.0", "192.168.1.1", true, found},
        {"no interface", "192.168.1.50", "192.168.1.1", false, NetworkSettings{}},
    };
    for (const auto& c : cases) {
        if (c.interface)
            Use({Ipv4("lo", "127.0.0.1", "255.0.0.0", "0.0.0.0"),
                 Ipv4("eth0", "192.168.1.20", "255.255.255.0", "192.168.1.255")});
        else
            Use({Ipv4("lo", "127.0.0.1", "255.0.0.0", "0.0.0.0")});
        auto candidate = std::make_shared<NetworkSettings>(Settings(c.gateway, c.workstation));
        const NetworkSettings result = NetworkSettingsSelection({candidate}, Cards()).GetSettings();
        EXPECT_EQ(c.expected.local, result.local) << c.name;
        EXPECT_EQ(c.expected.subnetMask, result.subnetMask) << c.name;
        EXPECT_EQ(c.expected.broadcast, result.broadcast) << c.name;
        EXPECT_EQ(c.expected.workstation, result.workstation) << c.name;
        EXPECT_EQ(c.expected.defaultGateway, result.defaultGateway) << c.name;
    }
}

// Catches a first pass that takes a candidate without a workstation address.
TEST_F(NetworkSettingsSelectionTest, CandidateWithAWorkstationWinsOverAnEarlierOne)
{
    Use({Ipv4("eth0", "10.0.0.20", "255.255.255.0", "10.0.0.255")});
    // This candidate comes first and has a gateway, but no workstation address, so it must be
    // passed over.
    auto first = std::make_shared<NetworkSettings>(Settings("10.0.0.1", "0.0.0.0"));
    auto second = std::make_shared<NetworkSettings>(Settings("10.0.0.2", "10.0.0.50"));
    const NetworkSettings result = NetworkSettingsSelection({first, second}, "10.9.9.9", Cards()).GetSettings();
    EXPECT_EQ("10.0.0.20", result.local.ToString());
    EXPECT_EQ("10.0.0.50", result.workstation.ToString());
    EXPECT_EQ("10.0.0.2", result.defaultGateway.ToString());
}

// Catches a workstation text that is lost or a card list that is asked.
TEST_F(NetworkSettingsSelectionTest, WorkstationTextAloneAsksTheCardsNothing)
{
    Use({Ipv4("eth0", "10.0.0.20", "255.255.255.0", "10.0.0.255")});
    const NetworkSettings result = NetworkSettingsSelection(std::string("10.0.0.7"), Cards()).GetSettings();
    // The card list is created once but, as the next check shows, its addresses are never read.
    EXPECT_EQ(1, created);
    EXPECT_EQ(0, addresses->Reads());
    EXPECT_EQ("10.0.0.7", result.workstation.ToString());
    // eth0 has an address here, so an empty local field proves that the interface was not used.
    EXPECT_TRUE(result.local.IsEmpty());
    EXPECT_TRUE(result.defaultGateway.IsEmpty());
    EXPECT_TRUE(NetworkSettingsSelection(std::string(""), Cards()).GetSettings().workstation.IsEmpty());
}

} // namespace
