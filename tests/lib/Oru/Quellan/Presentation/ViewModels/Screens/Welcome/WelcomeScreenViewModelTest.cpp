// The welcome screen model: readiness and version texts, the saving of the network settings,
// the hosts file and the factory.
#include "Oru/Quellan/Presentation/ViewModels/Screens/Welcome/WelcomeScreenViewModel.h"

#include "support/EventLoop.h"
#include "support/WelcomeScreenFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

namespace {

using Oru::Quellan::Presentation::IpAddressViewModel;
using Oru::Quellan::Presentation::NetworkConfigurationViewModel;
using Oru::Quellan::Presentation::WelcomeScreenViewModel;
using Oru::Testing::FakeAnswer;
using Oru::Testing::ReadFile;
using Oru::Testing::WelcomeScreenFixture;
using Oru::Testing::WorkstationHost;
using Oru::Wy::Core::IpAddress;
using Oru::Wy::Core::Version;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;
constexpr auto Debug = oru::logging::ILogger::Debug;
constexpr auto Info = oru::logging::ILogger::Info;
constexpr auto Error = oru::logging::ILogger::Error;

// Catches a screen that is ready before the installed versions are known, version texts
// missing or swapped, or a ReadyChanged that is sent only once.
TEST(WelcomeScreenReadyTest, ReadyAndVersionTextsFollowEveryVersionsChanged)
{
    WelcomeScreenFixture fixture(FakeAnswer::NextTurn);
    fixture.UseContext();
    fixture.service.installedApp = Version(1, 1, 0, 0);
    fixture.service.installedOs = Version(2, 0, 0, 1);
    WelcomeScreenViewModel& screen = fixture.Screen();
    int readyChanges = 0;
    QObject::connect(&screen, &WelcomeScreenViewModel::ReadyChanged, [&] { ++readyChanges; });

    EXPECT_FALSE(screen.IsReady());
    EXPECT_EQ(&screen, fixture.ContextProperty("welcomeScreenViewModel").value<QObject*>());
    EXPECT_EQ(QStringLiteral(""), fixture.ContextProperty("pmxWynVersion").toString());
    EXPECT_EQ(QStringLiteral(""), fixture.ContextProperty("osVersion").toString());
    EXPECT_EQ(1, fixture.service.Count("SyncInstalled"));

    ASSERT_TRUE(Oru::Testing::RunEventLoopUntil([&] { return screen.IsReady(); }));
    EXPECT_TRUE(screen.property("ready").toBool());
    EXPECT_EQ(QStringLiteral("1.1.0.0"), fixture.ContextProperty("pmxWynVersion").toString());
    EXPECT_EQ(QStringLiteral("2.0.0.1"), fixture.ContextProperty("osVersion").toString());
    EXPECT_THAT(fixture.Logged(Info), ElementsAre("Current OS version: 2.0.0.1", "PMX-WYN version: 1.1.0.0"));

    fixture.service.installedApp = Version(1, 2, 0, 0);
    emit fixture.service.VersionsChanged();
    EXPECT_EQ(2, readyChanges);
    EXPECT_EQ(QStringLiteral("1.2.0.0"), fixture.ContextProperty("pmxWynVersion").toString());
}

// Catches context properties set without a registered context, or a readiness that needs one.
TEST(WelcomeScreenReadyTest, WithoutAContextOnlyTheFlagChanges)
{
    WelcomeScreenFixture fixture;
    WelcomeScreenViewModel& screen = fixture.Screen();
    EXPECT_TRUE(screen.IsReady());
    EXPECT_FALSE(fixture.ContextProperty("welcomeScreenViewModel").isValid());
    EXPECT_FALSE(fixture.ContextProperty("pmxWynVersion").isValid());
}

// Catches a factory that hands out one screen twice, a screen shown without loading its
// addresses, or wrong names and members for the view.
TEST(WelcomeScreenFactoryTest, EachCreateMakesAnIndependentScreen)
{
    WelcomeScreenFixture fixture;
    fixture.UseContext();
    const auto first = fixture.Factory().Create(fixture.settings);
    const auto second = fixture.Factory().Create(fixture.settings);
    ASSERT_NE(first, second);
    EXPECT_EQ(2, fixture.service.Count("SyncInstalled"));
    auto* screen = dynamic_cast<WelcomeScreenViewModel*>(second.get());
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(screen, fixture.ContextProperty("welcomeScreenViewModel").value<QObject*>());
    EXPECT_EQ("WelcomeScreen", screen->ToString());
    EXPECT_EQ(QStringLiteral("qrc:/qt-project.org/imports/Oru/Quellan/Screens/Welcome/WelcomeScreen.qml"),
              screen->property("component").toString());
    EXPECT_FALSE(screen->settingToolBarViewModel()->property("menuVisible").toBool());
    EXPECT_NE(nullptr, screen->property("numericPadViewModel").value<QObject*>());

    auto* configuration = screen->property("configuration").value<NetworkConfigurationViewModel*>();
    ASSERT_EQ(screen->configuration(), configuration);
    EXPECT_EQ(QStringLiteral("0.0.0.0"), configuration->GetIpAddress()->ToString());
    second->Display();
    EXPECT_EQ(second.get(), dynamic_cast<WelcomeScreenViewModel*>(fixture.stack.Current().get()));
    EXPECT_EQ(QStringLiteral("192.168.1.20"), configuration->GetIpAddress()->ToString());
    EXPECT_EQ(QStringLiteral("10.0.0.5"), configuration->GetStationIpAddress()->ToString());
}

// Catches an interface restart for a change of the workstation alone, or a launcher.cfg
// that is not written.
TEST(WelcomeScreenSaveTest, UnchangedPanelAddressesWriteTheFileAndRunNothing)
{
    WelcomeScreenFixture fixture;
    WelcomeScreenViewModel& screen = fixture.Screen();
    screen.configuration()->GetStationIpAddress()->Set(QStringLiteral("10.0.0.6"));
    EXPECT_TRUE(screen.Save());
    EXPECT_EQ(IpAddress::ParseIpv4("10.0.0.6"), fixture.settings.workstation);
    EXPECT_NE(std::string::npos, ReadFile(fixture.LauncherConfiguration()).find("10.0.0.6"));
    EXPECT_TRUE(fixture.recording.created.empty());
    EXPECT_EQ("auto lo\n", ReadFile(fixture.Interfaces()));
    EXPECT_THAT(fixture.Logged(Debug),
                ElementsAre("Current IP configuration: { Local : 192.168.1.20 - Subnet Mask : 255.255.255.0 - "
                            "Default Gateway : 192.168.1.1 - Workstation : 10.0.0.5 }"));
}

// Catches a changed panel address that does not reach the interface, or one applied on
// another card than the host's primary one.
TEST(WelcomeScreenSaveTest, ChangedPanelAddressRestartsThePrimaryInterface)
{
    WelcomeScreenFixture fixture;
    WelcomeScreenViewModel& screen = fixture.Screen();
    screen.configuration()->GetGateway()->Set(QStringLiteral("192.168.1.254"));
    EXPECT_TRUE(screen.Save());
    std::vector<std::string> commands;
    for (const auto& creation : fixture.recording.created)
        for (const auto& command : creation.process->executed)
            commands.push_back(fs::path(command.program.toStdString()).filename().string() + " "
                               + command.arguments.join(' ').toStdString());
    EXPECT_THAT(commands, ElementsAre("ifdown eth7", "ifup eth7"));
    EXPECT_NE(std::string::npos, ReadFile(fixture.Interfaces()).find("    gateway 192.168.1.254\n"));
    EXPECT_NE(std::string::npos, ReadFile(fixture.LauncherConfiguration()).find("192.168.1.254"));
    const std::vector<std::string> debug = fixture.Logged(Debug);
    ASSERT_EQ(2u, debug.size());
    EXPECT_EQ("IP configuration updated to: Local : 192.168.1.20 - Subnet Mask : 255.255.255.0 - "
              "Default Gateway : 192.168.1.254 - Workstation : 10.0.0.5",
              debug[1]);
}

// Catches a wrong address that is saved anyway, written to a file, or reported with
// another text.
TEST(WelcomeScreenSaveTest, WrongLocalAddressShowsTheErrorAndWritesNothing)
{
    WelcomeScreenFixture fixture;
    WelcomeScreenViewModel& screen = fixture.Screen();
    WelcomeScreenFixture::Type(screen.configuration()->GetIpAddress(), {"192", "168", "1", "256"});
    EXPECT_FALSE(screen.Save());
    EXPECT_THAT(fixture.Logged(Error), ElementsAre("Unable to update IP address : Invalid local address"));
    EXPECT_TRUE(fixture.Error().visible());
    EXPECT_EQ(QStringLiteral("Unable to connect"), fixture.Error().title());
    EXPECT_EQ(QStringLiteral("Could not reach Workstation."), fixture.Error().text());
    EXPECT_FALSE(fs::exists(fixture.LauncherConfiguration()));
    EXPECT_EQ(IpAddress::ParseIpv4("192.168.1.20"), fixture.settings.local);
    EXPECT_TRUE(fixture.recording.created.empty());
}

// Catches a failed interface restart that counts as saved: the stub ifup exits with 1.
TEST(WelcomeScreenSaveTest, FailedInterfaceRestartShowsTheError)
{
    WelcomeScreenFixture fixture;
    fixture.ExitWith("ifup", 1);
    WelcomeScreenViewModel& screen = fixture.Screen(true);
    screen.configuration()->GetIpAddress()->Set(QStringLiteral("192.168.1.21"));
    EXPECT_FALSE(screen.Save());
    EXPECT_THAT(fixture.Logged(Error), ElementsAre("Unable to update IP address : Impossible to bring up interface: eth7"));
    EXPECT_EQ(QStringLiteral("Unable to connect"), fixture.Error().title());
    EXPECT_THAT(Oru::Testing::Lines(ReadFile(fixture.StubLog())), ElementsAre("ifdown eth7", "ifup eth7"));
    // The file holds the workstation and the gateway.
    EXPECT_NE(std::string::npos, ReadFile(fixture.LauncherConfiguration()).find("10.0.0.5"));
}

struct HostsCase
{
    const char* name;
    // Nothing is written before when null.
    const char* before;
    std::string after;
};

void PrintTo(const HostsCase& value, std::ostream* out)
{
    *out << value.name;
}

class WelcomeScreenHostsTest : public ::testing::TestWithParam<HostsCase>
{
};

// Catches an old entry that stays, a comment or longer name that survives, a line of
// another case that is dropped, "\r" kept at line ends, lost blank lines, or a missing file
// that is not created.
TEST_P(WelcomeScreenHostsTest, MapsTheHostOnItsOwnLastLine)
{
    const HostsCase& hosts = GetParam();
    WelcomeScreenFixture fixture;
    if (hosts.before != nullptr)
        std::ofstream(fixture.Hosts(), std::ios::binary) << hosts.before;
    ::testing::internal::CaptureStdout();
    fixture.Screen().CreateHostname(IpAddress::ParseIpv4("10.0.0.5"));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(hosts.after, ReadFile(fixture.Hosts()));
    EXPECT_FALSE(fs::is_symlink(fixture.Hosts()));
}

const std::string Host = WorkstationHost;
const std::string Mapped = "10.0.0.5 " + Host + "\n";

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

const std::string OldEntry = "127.0.0.1 localhost\n10.0.0.9 " + Host + "\n# " + Host + " old\n";
const std::string CrLf = "127.0.0.1 localhost\r\n10.0.0.9 " + Host + "\r\n::1 ip6-localhost\r\n";
const std::string OtherCase = "10.0.0.9 " + Upper(Host) + "\n10.0.0.8 " + Host + "-backup\n";

INSTANTIATE_TEST_SUITE_P(
    Files, WelcomeScreenHostsTest,
    ::testing::Values(HostsCase{"OldEntryAndComment", OldEntry.c_str(), "127.0.0.1 localhost\n" + Mapped},
                      HostsCase{"CarriageReturns", CrLf.c_str(), "127.0.0.1 localhost\n::1 ip6-localhost\n" + Mapped},
                      HostsCase{"OtherCaseStaysLongerNameGoes", OtherCase.c_str(),
                                "10.0.0.9 " + Upper(Host) + "\n" + Mapped},
                      HostsCase{"BlankLinesAndNoLastLineEnd", "a\n\n\nb", "a\n\n\nb\n" + Mapped},
                      HostsCase{"Empty", "", Mapped},
                      HostsCase{"Missing", nullptr, Mapped}),
    [](const ::testing::TestParamInfo<HostsCase>& info) { return info.param.name; });

// Catches lines that are not echoed as they are read.
TEST(WelcomeScreenHostsFileTest, EchoesEveryLineRead)
{
    WelcomeScreenFixture fixture;
    std::ofstream(fixture.Hosts()) << "127.0.0.1 localhost\r\n10.0.0.9 " << Host << "\n";
    WelcomeScreenViewModel& screen = fixture.Screen();
    ::testing::internal::CaptureStdout();
    screen.CreateHostname(IpAddress::ParseIpv4("10.0.0.5"));
    EXPECT_EQ("127.0.0.1 localhost\n10.0.0.9 " + Host + "\n", ::testing::internal::GetCapturedStdout());
}

// Catches a link replaced by a regular file, or a target that is not rewritten.
TEST(WelcomeScreenHostsFileTest, LinkKeepsPointingAtTheRewrittenTarget)
{
    WelcomeScreenFixture fixture;
    const fs::path target = fixture.Folder() / "real-hosts";
    std::ofstream(target) << "127.0.0.1 localhost\n";
    fs::create_symlink(target, fixture.Hosts());
    fixture.Screen().CreateHostname(IpAddress::ParseIpv4("10.0.0.5"));
    EXPECT_TRUE(fs::is_symlink(fixture.Hosts()));
    EXPECT_EQ(target, fs::read_symlink(fixture.Hosts()));
    EXPECT_EQ("127.0.0.1 localhost\n" + Mapped, ReadFile(target));
}

// Catches a hosts file that cannot be read being replaced by the single new line, or a
// dangling link that makes a file appear.
TEST(WelcomeScreenHostsFileTest, UnreadableFileAndDanglingLinkStayAsTheyWere)
{
    {
        WelcomeScreenFixture fixture;
        fs::create_directory(fixture.Hosts());
        fixture.Screen().CreateHostname(IpAddress::ParseIpv4("10.0.0.5"));
        EXPECT_TRUE(fs::is_directory(fixture.Hosts()));
        EXPECT_TRUE(fs::is_empty(fixture.Hosts()));
        EXPECT_EQ(1u, fixture.Logged(Error).size());
    }
    {
        WelcomeScreenFixture fixture;
        const fs::path target = fixture.Folder() / "nowhere" / "hosts";
        fs::create_symlink(target, fixture.Hosts());
        fixture.Screen().CreateHostname(IpAddress::ParseIpv4("10.0.0.5"));
        EXPECT_FALSE(fs::exists(target));
        EXPECT_TRUE(fs::is_symlink(fixture.Hosts()));
        const std::vector<std::string> errors = fixture.Logged(Error);
        ASSERT_EQ(1u, errors.size());
        EXPECT_EQ(0u, errors[0].find("Unable to resolve the link " + fixture.Hosts().string()));
    }
}

} // namespace
