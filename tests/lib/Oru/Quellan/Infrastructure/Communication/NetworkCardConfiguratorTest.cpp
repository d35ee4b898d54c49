// The interface file and the interface restart, with stand-in ifdown and ifup programs.
#include "Oru/Quellan/Infrastructure/Communication/NetworkCardConfigurationFile.h"
#include "Oru/Quellan/Infrastructure/Communication/NetworkCardConfigurator.h"

#include "Oru/Quellan/Domain/QuellanException.h"
#include "Oru/Wy/Core/Network/NetworkCards.h"
#include "Oru/Wy/Core/Threading/PendingTaskFactory.h"
#include "Oru/Wy/Core/Threading/PendingTasks.h"
#include "Oru/Wy/Core/Threading/TimerFactory.h"
#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include "support/FakeInterfaceAddresses.h"
#include "support/RecordingLoggerFactory.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <net/if.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using Oru::Quellan::Domain::QuellanException;
using Oru::Quellan::Infrastructure::NetworkCardConfigurationFile;
using Oru::Quellan::Infrastructure::NetworkCardConfigurator;
using Oru::Testing::FakeInterfaceAddresses;
using Oru::Testing::ReadFile;
using Oru::Testing::RecordingLoggerFactory;
using Oru::Testing::TemporaryFolder;
using Oru::Wy::Core::InterfaceAddress;
using Oru::Wy::Core::IpAddress;
using Oru::Wy::Core::NetworkCards;
using Oru::Wy::Core::NetworkSettings;
using ::testing::ElementsAre;

namespace {

// The last line, "# old", appears in none of the expected results, so comparing whole files shows
// that the old text is replaced and not added to.
constexpr char OldFile[] = "auto lo\niface lo inet loopback\n# old\n";

// Only the three arguments vary. The workstation and broadcast addresses are fixed, and the
// expected file texts contain neither, so a writer that starts to emit a broadcast line fails the
// exact comparisons.
NetworkSettings Settings(const char* local, const char* mask, const char* gateway)
{
    NetworkSettings settings{};
    settings.local = IpAddress::ParseIpv4(local);
    settings.subnetMask = IpAddress::ParseIpv4(mask);
    settings.defaultGateway = IpAddress::ParseIpv4(gateway);
    settings.workstation = IpAddress::ParseIpv4("192.168.10.50");
    settings.broadcast = IpAddress::ParseIpv4("192.168.10.255");
    return settings;
}

// Runs the configurator with real child processes but against scripts and files in a temporary
// folder. The scripts leave their traces on disk, and the tests read them back through Calls() and
// SeenBy(). The list of interfaces comes from a fake, so the machine's own cards play no part.
class NetworkCardConfiguratorTest : public ::testing::Test
{
protected:
    NetworkCardConfiguratorTest()
        : _pendingTaskFactory(_timers, _loggers), _pendingTasks(_pendingTaskFactory, _loggers),
          _processes(_pendingTasks, _loggers)
    {
        WriteStub("ifdown");
        WriteStub("ifup");
        std::ofstream(Interfaces()) << OldFile;
        UseInterfaces({});
    }

    // Logs its name and each argument on one line, keeps a copy of the interface file as it
    // found it and exits with the number in "<name>.status" (0 without one).
    void WriteStub(const std::string& name)
    {
        const fs::path program = _folder.Path() / name;
        // Arguments are joined with "|", so a split stays visible: one argument "a b" is logged as
        // "ifup|a b", two as "ifup|a|b". The exit status comes only from the status file, so a cat
        // that finds no interface file does not make the program fail.
        std::ofstream(program) << "#!/bin/sh\n"
                                  "line=" << name << "\n"
                                  "for word in \"$@\"; do line=\"$line|$word\"; done\n"
                                  "printf '%s\\n' \"$line\" >> '" << Log().string() << "'\n"
                                  "cat '" << Interfaces().string() << "' > '" << SeenBy(name).string()
                               << "' 2>/dev/null\n"
                                  "status=0\n"
                                  "[ -f \"$0.status\" ] && status=$(cat \"$0.status\")\n"
                                  "exit $status\n";
        // A file made by ofstream has no execute permission, and without it the program could not
        // be started.
        fs::permissions(program, fs::perms(0755));
    }
    // The script finds this file through its own path, $0. The number stays in force for later
    // runs until another call overwrites it.
    void ExitWith(const std::string& name, int status) { std::ofstream(_folder.Path() / (name + ".status")) << status; }
    void UseInterfaces(std::vector<InterfaceAddress> entries)
    {
        // Installs a new list instead of changing the old one, so a configurator made earlier
        // keeps the list it captured. Call this before Configurator().
        _addresses = std::make_shared<FakeInterfaceAddresses>(std::move(entries));
    }

    NetworkCardConfigurator Configurator(const fs::path& interfaces)
    {
        // The local copy lets the lambda share ownership of the list without capturing the
        // fixture.
        auto addresses = _addresses;
        return NetworkCardConfigurator(
            _loggers, _processes, QString::fromStdString((_folder.Path() / "ifdown").string()),
            QString::fromStdString((_folder.Path() / "ifup").string()), interfaces.string(),
            [addresses] { return std::make_shared<NetworkCards>(addresses); });
    }

    fs::path Interfaces() const { return _folder.Path() / "interfaces"; }
    fs::path Log() const { return _folder.Path() / "calls.log"; }
    // Each run overwrites this copy, so it shows the file as the latest run of that program found
    // it.
    fs::path SeenBy(const std::string& name) const { return _folder.Path() / (name + ".saw"); }
    std::vector<std::string> Calls() const { return Oru::Testing::Lines(ReadFile(Log())); }

    // The order of these members matters, because they are built from top to bottom: the task
    // factory takes the timers and loggers, the pending tasks take that factory, and the process
    // factory takes the pending tasks. Destruction runs in reverse, so each outlives its users.
    TemporaryFolder _folder{"network-card"};
    RecordingLoggerFactory _loggers;
    Oru::Wy::Core::TimerFactory _timers;
    Oru::Wy::Core::PendingTaskFactory _pendingTaskFactory;
    Oru::Wy::Core::PendingTasks _pendingTasks;
    Oru::Wy::Qt::Core::ProcessFactory _processes;
    std::shared_ptr<FakeInterfaceAddresses> _addresses;
};

// Catches a wrong line, indentation or order, a gateway line for 0.0.0.0, or a file
// written after ifup or before ifdown.
TEST_F(NetworkCardConfiguratorTest, RewritesTheFileBetweenIfdownAndIfup)
{
    const std::string seven = "auto lo\n"
                              "iface lo inet loopback\n"
                              "auto eth0\n"
                              "iface eth0 inet static\n"
                              "    address 192.168.10.20\n"
                              "    netmask 255.255.255.0\n"
                              "    gateway 192.168.10.1\n";
    // Cuts the text just before the indented gateway line, which leaves the first six lines with
    // their final newline.
    const std::string six = seven.substr(0, seven.find("    gateway"));
    for (const auto& [gateway, expected] : {std::pair<const char*, std::string>{"192.168.10.1", seven},
                                            std::pair<const char*, std::string>{"0.0.0.0", six}}) {
        // Both passes need the old file and no log. Otherwise the second ifdown would see the
        // first pass's result, and Calls() would return four entries instead of two.
        std::ofstream(Interfaces()) << OldFile;
        fs::remove(Log());
        Configurator(Interfaces()).Configure("eth0", Settings("192.168.10.20", "255.255.255.0", gateway));
        EXPECT_EQ(expected, ReadFile(Interfaces()));
        EXPECT_THAT(Calls(), ElementsAre("ifdown|eth0", "ifup|eth0"));
        // The two copies together fix the moment of the write: ifdown still found the old text,
        // and ifup already found the new one.
        EXPECT_EQ(OldFile, ReadFile(SeenBy("ifdown")));
        EXPECT_EQ(expected, ReadFile(SeenBy("ifup")));
    }
    // Guards the cut above: had the search text not been found, substr would have kept all seven
    // lines.
    EXPECT_EQ(6u, Oru::Testing::Lines(six).size());
}

// Catches a name split or interpreted by a shell.
TEST_F(NetworkCardConfiguratorTest, InterfaceNameIsOneArgument)
{
    Configurator(Interfaces()).Configure("eth0;x $(touch y)", Settings("10.0.0.2", "255.0.0.0", "0.0.0.0"));
    EXPECT_THAT(Calls(), ElementsAre("ifdown|eth0;x $(touch y)", "ifup|eth0;x $(touch y)"));
    // A shell would have run the touch in the working folder that the child inherits from the
    // test.
    EXPECT_FALSE(fs::exists(fs::current_path() / "y"));
}

// Catches a failing ifup that is hidden, loses the name or the status, or a failing
// ifdown that stops the rewrite.
TEST_F(NetworkCardConfiguratorTest, ExitStatusesOfTheTwoPrograms)
{
    ExitWith("ifdown", 1);
    ExitWith("ifup", 1);
    try {
        Configurator(Interfaces()).Configure("eth0", Settings("10.0.0.2", "255.0.0.0", "10.0.0.1"));
        ADD_FAILURE() << "no exception";
    } catch (const QuellanException& e) {
        EXPECT_STREQ("Impossible to bring up interface: eth0", e.what());
        // The code has the layout of a wait status, with the exit status in the second byte: exit
        // 1 gives 1 * 256 = 256, and exit 3 below gives 768.
        EXPECT_EQ(256, e.Code());
    }
    EXPECT_THAT(Calls(), ElementsAre("ifdown|eth0", "ifup|eth0"));
    EXPECT_NE(std::string::npos, ReadFile(Interfaces()).find("    gateway 10.0.0.1\n"));

    // The status files outlast the first half, so ifdown has to be set back to 0 explicitly.
    ExitWith("ifdown", 0);
    ExitWith("ifup", 3);
    try {
        Configurator(Interfaces()).BringUp("eth1");
        ADD_FAILURE() << "no exception";
    } catch (const QuellanException& e) {
        EXPECT_EQ(3 * 256, e.Code());
    }
}

// Catches a missing program that counts as success.
TEST_F(NetworkCardConfiguratorTest, ProgramThatDoesNotStartGivesTheShellsStatus)
{
    fs::remove(_folder.Path() / "ifup");
    try {
        Configurator(Interfaces()).BringUp("eth0");
        ADD_FAILURE() << "no exception";
    } catch (const QuellanException& e) {
        EXPECT_STREQ("Impossible to bring up interface: eth0", e.what());
        // Shells use 127 for a command that is not found, so the expected code is 127 * 256 =
        // 32512.
        EXPECT_EQ(127 * 256, e.Code());
    }
}

// Catches a panel left offline, or the failure reported before the interface is up again.
TEST_F(NetworkCardConfiguratorTest, FileThatCannotBeWrittenBringsTheInterfaceUpThenThrows)
{
    // The parent folder is never created, so opening the file fails even for root, which a
    // read-only mode would not ensure.
    const fs::path missing = _folder.Path() / "missing" / "interfaces";
    _loggers.Get("NetworkCardConfigurationFile")->SetLevel(oru::logging::ILogger::Debug);
    try {
        Configurator(missing).Configure("eth0", Settings("10.0.0.2", "255.0.0.0", "10.0.0.1"));
        ADD_FAILURE() << "no exception";
    } catch (const QuellanException& e) {
        EXPECT_EQ("Impossible to open system network configuration file : " + missing.string(), e.what());
        // Zero tells this failure apart from a failed ifup, whose code is a non-zero multiple of
        // 256.
        EXPECT_EQ(0, e.Code());
    }
    EXPECT_THAT(Calls(), ElementsAre("ifdown|eth0", "ifup|eth0"));
    EXPECT_FALSE(fs::exists(missing.parent_path()));
    EXPECT_THAT(_loggers.Get("NetworkCardConfigurationFile")->Messages(),
                ElementsAre("Save remote IP address 10.0.0.2",
                            "Impossible to open system network configuration file : " + missing.string()));
}

// Catches a loopback or non-IPv4 interface chosen, or an empty name passed on.
TEST_F(NetworkCardConfiguratorTest, InterfaceIsThePrimaryOneOrEth0)
{
    const auto ipv4 = [](const char* name, const char* address) {
        return InterfaceAddress{name, AF_INET, IFF_UP, IpAddress::ParseIpv4(address),
                                IpAddress::ParseIpv4("255.255.255.0"), IpAddress()};
    };
    // Neither entry qualifies, the first being loopback and the second IPv6, so the fallback eth0
    // is expected.
    UseInterfaces({ipv4("lo", "127.0.0.1"), InterfaceAddress{"eth9", AF_INET6, IFF_UP, {}, {}, {}}});
    Configurator(Interfaces()).Configure(Settings("10.0.0.2", "255.0.0.0", "0.0.0.0"));
    UseInterfaces({ipv4("lo", "127.0.0.1"), ipv4("enp3s0", "10.0.0.2")});
    Configurator(Interfaces()).Configure(Settings("10.0.0.2", "255.0.0.0", "0.0.0.0"));
    // An empty or null name leads to eth0 even though enp3s0 is still listed: only the overload
    // without a name looks for the primary interface.
    Configurator(Interfaces()).Configure("", Settings("10.0.0.2", "255.0.0.0", "0.0.0.0"));
    Configurator(Interfaces()).Configure(nullptr, Settings("10.0.0.2", "255.0.0.0", "0.0.0.0"));
    // The log is not cleared between the four calls, so it holds four pairs in call order.
    EXPECT_THAT(Calls(), ElementsAre("ifdown|eth0", "ifup|eth0", "ifdown|enp3s0", "ifup|enp3s0", "ifdown|eth0",
                                     "ifup|eth0", "ifdown|eth0", "ifup|eth0"));
}

// Catches a replacement that changes the rights of the existing file.
TEST_F(NetworkCardConfiguratorTest, SaveOnDiskKeepsTheFilesMode)
{
    // Set explicitly so that the result does not depend on the umask of the test run.
    fs::permissions(Interfaces(), fs::perms(0644));
    NetworkCardConfigurationFile(_loggers, Settings("10.0.0.2", "255.0.0.0", "0.0.0.0"), "eth0", Interfaces().string())
        .SaveOnDisk();
    EXPECT_EQ(fs::perms(0644), fs::status(Interfaces()).permissions() & fs::perms::mask);
    EXPECT_EQ("auto lo\niface lo inet loopback\nauto eth0\niface eth0 inet static\n    address 10.0.0.2\n"
              "    netmask 255.0.0.0\n",
              ReadFile(Interfaces()));
}

} // namespace
