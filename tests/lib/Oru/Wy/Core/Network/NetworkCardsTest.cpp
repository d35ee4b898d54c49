// The IPv4 interface walk, primary interface, settings cache and interface flag control.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Network/NetworkCards.h"

#include "support/FakeInterfaceAddresses.h"
#include "support/FakeInterfaceControl.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sys/socket.h>

#include <stdexcept>
#include <string>
#include <vector>

using Oru::Testing::FakeInterfaceAddresses;
using Oru::Testing::FakeInterfaceControl;
using Oru::Wy::Core::INetworkCards;
using Oru::Wy::Core::InterfaceAddress;
using Oru::Wy::Core::IpAddress;
using Oru::Wy::Core::NetworkCards;
using Oru::Wy::Core::NetworkSettings;
namespace Exception = Oru::Wy::Core::Exception;

namespace {

// Checks how NetworkCards walks the IPv4 interfaces, picks the primary one, finds and keeps
// settings, and reads or sets interface flags. The walking tests pass a made-up address list
// through Use, then call the cards object and compare what the visitor saw or how often the list
// was read. The flag tests call static methods with a fake control that records each open, get,
// set and close, so the order of calls and the closing of the socket can be checked. A few tests
// run against the host's own interfaces instead.
IpAddress Ip(const char* text)
{
    return IpAddress::ParseIpv4(text);
}

// An empty broadcast text parses to the unset address. The default flags include IFF_BROADCAST,
// because a broadcast address is passed on only when that flag is set.
InterfaceAddress Ipv4(const char* name, const char* address, const char* netmask, const char* broadcast = "",
                      unsigned int flags = IFF_UP | IFF_BROADCAST)
{
    return {name, AF_INET, flags, Ip(address), Ip(netmask), Ip(broadcast)};
}

// The entry is up but has no addresses, so the walk has to drop it by its family.
InterfaceAddress OtherFamily(const char* name, int family)
{
    return {name, family, IFF_UP, IpAddress(), IpAddress(), IpAddress()};
}

// Keeps a copy of what one visitor call received, so that a whole walk can be compared with an
// expected list afterwards.
struct Visit
{
    // A string rather than the visitor's pointer, so the name does not depend on the list once the
    // walk is over.
    std::string name;
    IpAddress address;
    IpAddress netmask;
    IpAddress broadcast;

    bool operator==(const Visit& other) const
    {
        return name == other.name && address == other.address && netmask == other.netmask &&
               broadcast == other.broadcast;
    }
};

// Found by GoogleTest through the argument's namespace, so it must stay beside Visit; failures
// then print addresses instead of raw bytes.
std::ostream& operator<<(std::ostream& stream, const Visit& visit)
{
    return stream << visit.name << " " << visit.address.ToString() << "/" << visit.netmask.ToString() << " "
                  << visit.broadcast.ToString();
}

class NetworkCardsTest : public ::testing::Test
{
protected:
    // Builds a new list and a new cards object together, so kept settings and the read count both
    // start afresh. An empty optional stands for having no list at all, which differs from an
    // empty list.
    void Use(std::optional<std::vector<InterfaceAddress>> entries)
    {
        // The fixture shares ownership of the fake with the cards object, so tests can still ask
        // it for the number of reads.
        _addresses = std::make_shared<FakeInterfaceAddresses>(std::move(entries));
        _cards = std::make_unique<NetworkCards>(_addresses);
    }

    // The visitor returns true each time, so the walk runs to the end of the list. The walk's own
    // result is handed out only when the caller passes a pointer.
    std::vector<Visit> VisitAll(bool* result = nullptr) const
    {
        std::vector<Visit> visits;
        const bool walked = _cards->Iterate([&visits](const char* name, const IpAddress& address,
                                                      const IpAddress& netmask, const IpAddress& broadcast) {
            visits.push_back({name, address, netmask, broadcast});
            return true;
        });
        if (result != nullptr)
            *result = walked;
        return visits;
    }

    std::shared_ptr<FakeInterfaceAddresses> _addresses;
    std::unique_ptr<NetworkCards> _cards;
};

// What perror prints for the flag request failing with code.
std::string SystemError(int code)
{
    return std::string("SIOCGIFFLAGS: ") + std::strerror(code) + "\n";
}

void ExpectAllZero(const NetworkSettings& settings)
{
    EXPECT_EQ(NetworkSettings{}.ToString(), settings.ToString());
    // Checked on its own so that the test does not depend on ToString including the broadcast
    // address.
    EXPECT_TRUE(settings.broadcast.IsEmpty());
}

} // namespace

// Only IPv4 entries are visited, and loopback is skipped by its value, not its flag.
TEST_F(NetworkCardsTest, IterateVisitsIpv4EntriesOtherThanLoopbackInListOrder)
{
    Use(std::vector<InterfaceAddress>{
        Ipv4("lo", "127.0.0.1", "255.0.0.0", "", IFF_UP | IFF_LOOPBACK),
        OtherFamily("eth0", AF_PACKET),
        OtherFamily("eth0", AF_INET6),
        OtherFamily("tun0", AF_UNSPEC),
        Ipv4("eth0", "10.0.0.5", "255.255.255.0", "10.0.0.255"),
        Ipv4("lo", "127.0.0.2", "255.0.0.0", "", IFF_UP | IFF_LOOPBACK),
        Ipv4("dummy0", "127.0.0.1", "255.0.0.0", "127.255.255.255"),
    });
    bool result = false;
    const std::vector<Visit> expected{{"eth0", Ip("10.0.0.5"), Ip("255.255.255.0"), Ip("10.0.0.255")},
                                      {"lo", Ip("127.0.0.2"), Ip("255.0.0.0"), IpAddress()}};
    EXPECT_EQ(expected, VisitAll(&result));
    EXPECT_TRUE(result);
}

// A broadcast address counts only with the broadcast flag (a point-to-point peer does not).
TEST_F(NetworkCardsTest, BroadcastNeedsTheBroadcastFlag)
{
    Use(std::vector<InterfaceAddress>{Ipv4("ppp0", "10.1.0.2", "255.255.255.255", "10.1.0.1", IFF_UP | IFF_POINTOPOINT)});
    const auto visits = VisitAll();
    ASSERT_EQ(1u, visits.size());
    EXPECT_TRUE(visits[0].broadcast.IsEmpty());
}

TEST_F(NetworkCardsTest, VisitorStopsTheWalk)
{
    Use(std::vector<InterfaceAddress>{Ipv4("eth0", "10.0.0.5", "255.255.255.0"),
                                      Ipv4("eth1", "10.0.1.5", "255.255.255.0")});
    int calls = 0;
    // False means the visitor ended the walk; reaching the end of the list gives true.
    EXPECT_FALSE(_cards->Iterate([&calls](const char*, const IpAddress&, const IpAddress&, const IpAddress&) {
        ++calls;
        return false;
    }));
    EXPECT_EQ(1, calls);
}

// An exception from the visitor ends the walk and is swallowed.
TEST_F(NetworkCardsTest, ThrowingVisitorEndsTheWalkWithFalse)
{
    Use(std::vector<InterfaceAddress>{Ipv4("eth0", "10.0.0.5", "255.255.255.0"),
                                      Ipv4("eth1", "10.0.1.5", "255.255.255.0")});
    int calls = 0;
    // Starts as true, so the check for false below cannot pass on the initial value.
    bool result = true;
    EXPECT_NO_THROW(result = _cards->Iterate([&calls](const char*, const IpAddress&, const IpAddress&,
                                                      const IpAddress&) -> bool {
        ++calls;
        throw std::runtime_error("visitor failed");
    }));
    EXPECT_FALSE(result);
    EXPECT_EQ(1, calls);
    // An int is not derived from std::exception, so only a handler for every type can stop it.
    EXPECT_FALSE(_cards->Iterate([](const char*, const IpAddress&, const IpAddress&, const IpAddress&) -> bool {
        throw 7;
    }));
}

TEST_F(NetworkCardsTest, PrimaryIsTheFirstIpv4EntryOtherThanLoopback)
{
    Use(std::vector<InterfaceAddress>{Ipv4("lo", "127.0.0.1", "255.0.0.0", "", IFF_UP | IFF_LOOPBACK),
                                      OtherFamily("eth0", AF_INET6), Ipv4("eth0", "10.0.0.5", "255.255.255.0"),
                                      Ipv4("wlan0", "192.168.1.7", "255.255.255.0")});
    // The first entry falls out by its address and the second by its family, which makes the third
    // one primary, ahead of wlan0.
    EXPECT_EQ("eth0", _cards->GetPrimaryName());
    EXPECT_EQ(Ip("10.0.0.5"), _cards->GetPrimaryIp());
}

TEST_F(NetworkCardsTest, NoListOrNoIpv4EntryGivesEmptyResults)
{
    // Two causes with one outcome: no list at all, and a list whose entries are all skipped. In
    // both the walk counts as completed, so it returns true without a visit.
    for (const auto& entries : {std::optional<std::vector<InterfaceAddress>>(),
                                std::optional<std::vector<InterfaceAddress>>(std::vector<InterfaceAddress>{
                                    Ipv4("lo", "127.0.0.1", "255.0.0.0", "", IFF_UP | IFF_LOOPBACK),
                                    OtherFamily("eth0", AF_INET6)})}) {
        Use(entries);
        bool result = false;
        EXPECT_TRUE(VisitAll(&result).empty());
        EXPECT_TRUE(result);
        EXPECT_EQ("", _cards->GetPrimaryName());
        EXPECT_TRUE(_cards->GetPrimaryIp().IsEmpty());
        ExpectAllZero(_cards->GetSettings(IpAddress()));
    }
}

TEST_F(NetworkCardsTest, SettingsOfTheInterfaceServingTheAddressAreKept)
{
    Use(std::vector<InterfaceAddress>{Ipv4("eth0", "10.0.0.5", "255.255.255.0", "10.0.0.255"),
                                      Ipv4("wlan0", "192.168.1.7", "255.255.0.0", "192.168.255.255")});
    const NetworkSettings settings = _cards->GetSettings(Ip("192.168.3.99"));
    EXPECT_EQ(Ip("192.168.1.7"), settings.local);
    EXPECT_EQ(Ip("255.255.0.0"), settings.subnetMask);
    EXPECT_EQ(Ip("192.168.255.255"), settings.broadcast);
    // The search fills only the local address, mask and broadcast; these two stay unset.
    EXPECT_TRUE(settings.workstation.IsEmpty());
    EXPECT_TRUE(settings.defaultGateway.IsEmpty());
    EXPECT_EQ(1, _addresses->Reads());

    // Once found, the settings are returned whatever the address, without a new search.
    const NetworkSettings later = _cards->GetSettings(Ip("10.0.0.1"));
    EXPECT_EQ(settings.ToString(), later.ToString());
    EXPECT_EQ(settings.broadcast, later.broadcast);
    // The address asked for belongs to eth0, yet wlan0's settings come back and the count stays at
    // 1, so the list was not read again.
    EXPECT_EQ(1, _addresses->Reads());
}

TEST_F(NetworkCardsTest, UnsetAddressTakesTheFirstInterface)
{
    Use(std::vector<InterfaceAddress>{Ipv4("eth0", "10.0.0.5", "255.255.255.0", "10.0.0.255"),
                                      Ipv4("wlan0", "192.168.1.7", "255.255.255.0")});
    const NetworkSettings settings = _cards->GetSettings(IpAddress());
    // An unset address lies in no subnet, so matching by mask would find nothing; the first
    // visited interface is taken instead.
    EXPECT_EQ(Ip("10.0.0.5"), settings.local);
    EXPECT_EQ(Ip("255.255.255.0"), settings.subnetMask);
    EXPECT_EQ(Ip("10.0.0.255"), settings.broadcast);
}

// Without a match nothing is cached, so the next call searches again.
TEST_F(NetworkCardsTest, NoMatchingInterfaceSearchesAgainNextTime)
{
    Use(std::vector<InterfaceAddress>{Ipv4("eth0", "10.0.0.5", "255.255.255.0", "10.0.0.255")});
    ExpectAllZero(_cards->GetSettings(Ip("172.16.0.1")));
    ExpectAllZero(_cards->GetSettings(Ip("10.0.1.1")));
    EXPECT_EQ(2, _addresses->Reads());
    // The two failed searches must not have been kept as zero settings, or this matching address
    // would get those back.
    EXPECT_EQ(Ip("10.0.0.5"), _cards->GetSettings(Ip("10.0.0.99")).local);
    EXPECT_EQ(3, _addresses->Reads());
}

// The host's own list never reports loopback and agrees with its primary interface.
TEST(NetworkCardsHostTest, HostListIsWalked)
{
    const auto cards = INetworkCards::Create();
    std::vector<std::string> names;
    EXPECT_TRUE(cards->Iterate([&names](const char* name, const IpAddress& address, const IpAddress&,
                                        const IpAddress&) {
        EXPECT_NE(IpAddress::_loopback, address) << name;
        names.push_back(name);
        return true;
    }));
    // A host with nothing but loopback is allowed for: no names were collected, and the primary
    // name must then be empty too.
    EXPECT_EQ(names.empty() ? std::string() : names.front(), cards->GetPrimaryName());
}

TEST(NetworkCardsOnlineTest, LoopbackIsOnline)
{
    EXPECT_TRUE(NetworkCards::IsInterfaceOnline("lo"));
}

TEST(NetworkCardsOnlineTest, MissingInterfaceIsOfflineWithTheSystemError)
{
    ::testing::internal::CaptureStderr();
    // Goes to the real system, so the name must not exist on the host.
    EXPECT_FALSE(NetworkCards::IsInterfaceOnline("oru-missing0"));
    EXPECT_EQ(SystemError(ENODEV), ::testing::internal::GetCapturedStderr());
}

TEST(NetworkCardsOnlineTest, OnlineFollowsTheUpFlag)
{
    FakeInterfaceControl control;
    // The two differ only in IFF_UP. eth1 is marked running and still counts as offline.
    control.flags = {{"eth0", IFF_UP | IFF_BROADCAST | IFF_RUNNING}, {"eth1", IFF_BROADCAST | IFF_RUNNING}};
    EXPECT_TRUE(NetworkCards::IsInterfaceOnline("eth0", control));
    EXPECT_FALSE(NetworkCards::IsInterfaceOnline("eth1", control));
    // 42 is the descriptor the fake hands out. Each query opens its own socket and closes it
    // again, whatever the answer.
    EXPECT_EQ((std::vector<std::string>{"open", "get eth0", "close 42", "open", "get eth1", "close 42"}),
              control.calls);
}

// Every failure is reported on standard error and reads as offline; the socket is closed.
TEST(NetworkCardsOnlineTest, FailuresReadAsOffline)
{
    FakeInterfaceControl control;
    control.flags = {{"eth0", IFF_UP}};
    // Here the socket opens and only reading the flags fails, so the socket still has to be
    // closed.
    control.getError = EPERM;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(NetworkCards::IsInterfaceOnline("eth0", control));
    EXPECT_EQ(SystemError(EPERM), ::testing::internal::GetCapturedStderr());
    EXPECT_EQ(0, control.openSockets);

    // Cleared so that opening is the only step to fail in the second half, which reuses the same
    // fake.
    control.getError = 0;
    control.openError = EMFILE;
    control.calls.clear();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(NetworkCards::IsInterfaceOnline("eth0", control));
    EXPECT_EQ(SystemError(EMFILE), ::testing::internal::GetCapturedStderr());
    // After a failed open there is no descriptor, so neither a flag request nor a close may
    // follow.
    EXPECT_EQ(std::vector<std::string>{"open"}, control.calls);
}

// A name that does not fit the request's 16-byte field is refused, never cut to another name.
TEST(NetworkCardsOnlineTest, NameLongerThanFifteenCharactersIsRefused)
{
    FakeInterfaceControl control;
    // Fifteen characters and the terminating zero exactly fill the 16 bytes, so this is the
    // longest name accepted.
    const std::string fifteen(15, 'e');
    // The fake knows both names as up, so a false answer for the longer one can come only from its
    // length.
    control.flags = {{fifteen, IFF_UP}, {fifteen + "x", IFF_UP}};
    EXPECT_TRUE(NetworkCards::IsInterfaceOnline(fifteen, control));
    control.calls.clear();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(NetworkCards::IsInterfaceOnline(fifteen + "x", control));
    EXPECT_EQ(SystemError(EINVAL), ::testing::internal::GetCapturedStderr());
    // The length is checked before a socket is opened, so nothing was recorded.
    EXPECT_TRUE(control.calls.empty());

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(NetworkCards::IsInterfaceOnline("lo" + std::string(14, 'x')));
    ::testing::internal::GetCapturedStderr();
}

// Bringing up adds IFF_UP to the flags read, so the interface keeps its other flags.
TEST(NetworkCardsSwitchUpTest, AddsUpToTheCurrentFlags)
{
    FakeInterfaceControl control;
    control.flags = {{"eth1", IFF_BROADCAST | IFF_MULTICAST}};
    NetworkCards::SwitchDevireNetworkInterfaceUp("eth1", control);
    // 0x1003 is IFF_MULTICAST 0x1000, IFF_BROADCAST 0x2 and the added IFF_UP 0x1. The flags must
    // be read before they are set, since setting replaces the whole value.
    EXPECT_EQ((std::vector<std::string>{"open", "get eth1", "set eth1 0x1003", "close 42"}), control.calls);
    EXPECT_EQ(IFF_UP | IFF_BROADCAST | IFF_MULTICAST, control.flags["eth1"]);
}

TEST(NetworkCardsSwitchUpTest, NullNameMeansEth0)
{
    FakeInterfaceControl control;
    control.flags = {{"eth0", 0}};
    NetworkCards::SwitchDevireNetworkInterfaceUp(nullptr, control);
    EXPECT_EQ((std::vector<std::string>{"open", "get eth0", "set eth0 0x1", "close 42"}), control.calls);
}

// Where IsInterfaceOnline prints the error and returns false, this method throws, with the error
// number both in the message and as the code.
TEST(NetworkCardsSwitchUpTest, FailuresThrowSystemWithTheErrorCode)
{
    struct Case
    {
        const char* name;
        // Zero lets a step succeed. Each row fails at one point at most, and calls lists the steps
        // reached by then.
        int openError;
        int getError;
        int setError;
        int code;
        const char* message;
        std::vector<std::string> calls;
    };
    // Must outlive the table, which keeps only a pointer to its characters.
    const std::string sixteen(16, 'e');
    // In the third row 0x1043 is the fake's multicast 0x1000, running 0x40 and broadcast 0x2 with
    // up 0x1 added. The last row fails on the name's length, so no call is expected.
    const Case cases[] = {
        {"eth0", EACCES, 0, 0, EACCES, "Impossible to create socket. 13", {"open"}},
        {"eth0", 0, ENODEV, 0, ENODEV, "Impossible to bring up network interface. 19",
         {"open", "get eth0", "close 42"}},
        {"eth0", 0, 0, EPERM, EPERM, "Impossible to bring up network interface. 1",
         {"open", "get eth0", "set eth0 0x1043", "close 42"}},
        {sixteen.c_str(), 0, 0, 0, EINVAL, "Impossible to bring up network interface. 22", {}},
    };
    for (const Case& c : cases) {
        // A new fake for each row, so that recorded calls and errors do not carry over.
        FakeInterfaceControl control;
        control.flags = {{"eth0", IFF_BROADCAST | IFF_MULTICAST | IFF_RUNNING}, {sixteen, 0}};
        control.openError = c.openError;
        control.getError = c.getError;
        control.setError = c.setError;
        try {
            NetworkCards::SwitchDevireNetworkInterfaceUp(c.name, control);
            // Unlike FAIL, this does not leave the function, so the checks after the handler and
            // the remaining rows still run.
            ADD_FAILURE() << c.message;
        } catch (const Exception::System& e) {
            EXPECT_STREQ(c.message, e.what());
            EXPECT_EQ(c.code, e.GetCode());
            // Compared by address because an error category is a single shared object whose
            // identity is what counts.
            EXPECT_EQ(&std::system_category(), &e.GetCategory());
        }
        EXPECT_EQ(c.calls, control.calls) << c.message;
        // Checked after the exception was caught, so it shows that the socket is closed on the
        // throwing paths too.
        EXPECT_EQ(0, control.openSockets) << c.message;
    }
}
