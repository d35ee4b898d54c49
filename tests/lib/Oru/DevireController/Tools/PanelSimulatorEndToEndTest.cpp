// The panel simulator run as a child process and driven over loopback HTTP and WebSocket: options, modules, the test driver's routes and events, the web services, signals.
#include "support/FakeFrameBuffer.h"
#include "support/FixedPort.h"
#include "support/LoopbackHttpClient.h"
#include "support/LoopbackWebSocketClient.h"
#include "support/OsVersionFile.h"
#include "support/Preload.h"
#include "support/PrivateMounts.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Oru::Testing::HttpAnswer;
using Oru::Testing::LoopbackWebSocketClient;
using ::testing::HasSubstr;
using ::testing::Not;

// One run of the program; its standard output and error go to one pipe. It
// runs in a mount namespace of its own with a temporary folder over /var/log,
// where its default log folder lies. Unless the arguments name a screenshot
// folder (or the run keeps every default), it gets a temporary one.
class Simulator
{
public:
    // Defaults passes the arguments on unchanged. Temporary adds a screenshot folder when none is
    // named.
    enum class Folders
    {
        Temporary,
        Defaults,
    };

    explicit Simulator(std::vector<std::string> arguments, Folders folders = Folders::Temporary)
    {
        std::vector<Oru::Testing::BindMount> mounts{{_varLog.Path().string(), "/var/log"}};
        // Comparing only the start finds both spellings, the option with its value as the next
        // argument and the one joined by an equals sign.
        const bool named = std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
            return argument.rfind("--screenshot-folder", 0) == 0;
        });
        if (folders == Folders::Temporary && !named)
            arguments.insert(arguments.end(), {"--screenshot-folder", (_varLog.Path() / "screenshot").string()});
        // The program's path becomes argv[0], which execv also uses as the file to run.
        arguments.insert(arguments.begin(), ORU_PANEL_SIMULATOR);
        // The program's /tmp is fresh: the test's folders it is told of stay visible.
        std::vector<std::string> texts = arguments;
        // The environment is searched as well as the arguments, because settings such as
        // FRAMEBUFFER may name a test folder below /tmp that the child has to see.
        for (char** variable = environ; *variable != nullptr; ++variable)
            texts.push_back(*variable);
        for (const Oru::Testing::BindMount& mount : Oru::Testing::FoldersNamedBelowTmp(texts))
            mounts.push_back(mount);
        // These pointers lead into the strings of arguments, which must not be changed or resized
        // from here until execv. The closing null pointer is how execv finds the end of the list.
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            throw std::runtime_error("pipe failed");
        _pid = fork();
        if (_pid == 0) {
            // The redirection comes before the mounts, so the perror text of a failed mount ends
            // up in Output() too.
            dup2(pipeEnds[1], 1);
            dup2(pipeEnds[1], 2);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            // The child leaves with _exit, which skips the exit handlers and buffered output it
            // inherited from the test process. Status 126 stands for a failed mount and 127 for a
            // failed execv, so neither can be taken for the program's own 0, 1 or 2.
            if (const char* failed = Oru::Testing::EnterPrivateMounts(mounts, "")) {
                perror(failed);
                _exit(126);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        // The parent has to give up its copy of the write end. While it stays open, read never
        // reports the end of the output, even after the child is gone.
        close(pipeEnds[1]);
        _output = pipeEnds[0];
    }

    ~Simulator()
    {
        // A set _status means that the process was already reaped and its number may belong to
        // another one, so no signal is sent. The check for a positive number matters too, since
        // kill with -1 addresses every process it may signal. After SIGKILL, waitpid collects the
        // child so that no zombie stays.
        if (_pid > 0 && !_status) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        close(_output);
    }

    // A copy would kill the same process and close the same descriptor a second time.
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Reads the output until `pattern` matches it, for at most ten seconds.
    std::optional<std::smatch> WaitFor(const std::regex& pattern)
    {
        // The match points into _text, which the next read may move, so callers take what they
        // need from it before they read again.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            std::smatch match;
            // The whole text is searched each time, so a line that was read earlier, or that
            // arrived in two pieces, is still found.
            if (std::regex_search(_text, match, pattern))
                return match;
            if (ReadSome(100) == Read::End)
                break;
        }
        // The last read may have brought the missing text just as the time ran out, so there is
        // one more search after the loop.
        std::smatch match;
        if (std::regex_search(_text, match, pattern))
            return match;
        return std::nullopt;
    }

    // The port it serves on, once it printed where; 0 when it did not.
    int Port()
    {
        // The blank after the digits is needed: without it, a read that ends inside the number
        // would match, and port 52720 could be taken for 527.
        const auto match = WaitFor(std::regex("serving http://127\\.0\\.0\\.1:([0-9]+) "));
        return match ? std::stoi((*match)[1]) : 0;
    }

    // The exit code, once the process ended within ten seconds; -1 when it did not or ended by a signal.
    int Wait()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Reading goes on while waiting, because a child that fills the pipe would block in its
        // write and never end. The 20 ms that ReadSome may wait also keep this loop from spinning
        // while the child is silent.
        while (!_status && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid)
                _status = status;
            else
                ReadSome(20);
        }
        // What the child wrote just before it ended is still in the pipe. It is collected here, so
        // tests call Wait() before they look at Output().
        while (ReadSome(0) == Read::Data) {
        }
        if (!_status)
            return -1;
        return WIFEXITED(*_status) ? WEXITSTATUS(*_status) : -1;
    }

    // This is for a run that Wait() has not collected yet; afterwards the process number is no
    // longer this child's.
    void Signal(int signal) { kill(_pid, signal); }
    const std::string& Output() const { return _text; }
    // What the run wrote below /var/log.
    std::filesystem::path VarLog() const { return _varLog.Path(); }

private:
    enum class Read
    {
        Data,
        Nothing,
        End,
    };

    // Nothing means that no output came in time, and a poll cut short by a signal counts as that
    // too, so the caller simply tries again. End means that every write end is closed or that the
    // read failed.
    Read ReadSome(int milliseconds)
    {
        pollfd ready{_output, POLLIN, 0};
        if (poll(&ready, 1, milliseconds) <= 0)
            return Read::Nothing;
        char buffer[4096];
        const ssize_t n = read(_output, buffer, sizeof(buffer));
        if (n <= 0)
            return Read::End;
        _text.append(buffer, static_cast<size_t>(n));
        return Read::Data;
    }

    // Being the first member, the folder is removed last, after the destructor has ended the
    // process that writes into it.
    const Oru::Testing::TemporaryFolder _varLog{"panel-simulator-var-log"};
    pid_t _pid = -1;
    int _output = -1;
    std::string _text;
    // Holds the raw status of waitpid, and stays empty until the process has been collected.
    // Wait() uses it to collect only once, the destructor to decide whether to kill.
    std::optional<int> _status;
};

HttpAnswer Request(int port, const std::string& method, const std::string& uri)
{
    return Oru::Testing::ParseAnswer(Oru::Testing::HttpRequest(port, method, uri));
}

// The output is a part of the text to look for, not the whole of it.
struct OptionCase
{
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    const char* output;
};

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores. The letters are the module list the program is expected to print.
struct RunCase
{
    const char* name;
    std::vector<std::string> arguments;
    const char* letters;
    int signal;
};

class PanelSimulatorRunTest : public ::testing::TestWithParam<RunCase>
{
};

} // namespace

// Wrong options end the program at once with the usage; --help prints it.
TEST(PanelSimulatorEndToEndTest, OptionsAreCheckedBeforeAnythingStarts)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    const OptionCase cases[] = {
        {"unknown option", {"--verbose"}, 2, "unknown option \"--verbose\""},
        {"unknown letter", {"--modules", "E,X"}, 2, "\"X\" is not a module type letter"},
        {"lower-case letter", {"--modules=e"}, 2, "\"e\" is not a module type letter"},
        {"empty item", {"--modules", "E,,B"}, 2, "\"\" is not a module type letter"},
        {"two letters in one item", {"--modules", "EB"}, 2, "\"EB\" is not a module type letter"},
        {"port not a number", {"--port", "8x"}, 2, "\"8x\" is not a port number"},
        {"port too large", {"--port=70000"}, 2, "\"70000\" is not a port number"},
        {"negative port", {"--port", "-1"}, 2, "\"-1\" is not a port number"},
        {"value missing", {"--port"}, 2, "--port needs a value"},
        {"empty address", {"--address="}, 2, "--address: empty"},
        {"address out of range", {"--address", "999.1.1.1"}, 2, "--address: \"999.1.1.1\" is not an IPv4 address"},
        {"host name as address", {"--address=localhost"}, 2, "--address: \"localhost\" is not an IPv4 address"},
        {"empty log folder", {"--log-folder", ""}, 2, "--log-folder: empty"},
        {"empty screenshot folder", {"--screenshot-folder="}, 2, "--screenshot-folder: empty"},
        {"help", {"--help"}, 0, "usage: panel-simulator [--modules LETTERS]"},
    };
    for (const auto& c : cases) {
        // Nothing may be added to these arguments. In the case of the missing value, an appended
        // --screenshot-folder would follow --port and be taken for its value.
        Simulator simulator(c.arguments, Simulator::Folders::Defaults);
        EXPECT_EQ(c.exitCode, simulator.Wait()) << c.name;
        EXPECT_THAT(simulator.Output(), HasSubstr(c.output)) << c.name;
        EXPECT_THAT(simulator.Output(), HasSubstr("usage:")) << c.name;
    }
}

// A port another server holds: the program names it, says what to do and ends with 1.
TEST(PanelSimulatorEndToEndTest, TakenPortEndsTheProgram)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    // The program does not start without an OS version file. This object therefore comes before
    // the Simulator, whose child inherits the environment when it is forked.
    const Oru::Testing::OsVersionFile osVersion;
    Simulator first({"--port", "0", "--modules", "D"});
    // Port() returns only once the first program reports that it serves, so the port is certainly
    // held when the second one starts. The mounts are private to each run, but the loopback ports
    // are shared.
    const int port = first.Port();
    ASSERT_NE(0, port) << first.Output();
    Simulator second({"--port", std::to_string(port)});
    EXPECT_EQ(1, second.Wait());
    EXPECT_THAT(second.Output(), HasSubstr("panel-simulator: cannot listen on 127.0.0.1:" + std::to_string(port) +
                                           ": port " + std::to_string(port) + " is taken"));
    EXPECT_THAT(second.Output(), HasSubstr("--port 0 picks a free one"));
    EXPECT_THAT(second.Output(), Not(HasSubstr("serving")));
    // The failed second run must not have disturbed the first, which still stops in the normal way
    // with 0.
    first.Signal(SIGTERM);
    EXPECT_EQ(0, first.Wait()) << first.Output();
}

// The chosen or default modules, the test driver's routes and events from
// start to end, the switch, and a clean stop on either signal.
TEST_P(PanelSimulatorRunTest, ServesTheTestDriverUntilASignal)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    const Oru::Testing::OsVersionFile osVersion;
    Simulator simulator(GetParam().arguments);
    const int port = simulator.Port();
    ASSERT_NE(0, port) << simulator.Output();
    // The line break closes the list. Without it, the expected "E" would also be found in
    // "E,A,B,C,D".
    EXPECT_THAT(simulator.Output(), HasSubstr(std::string("with modules ") + GetParam().letters + "\n"));
    EXPECT_THAT(simulator.Output(), HasSubstr("ws://127.0.0.1:" + std::to_string(port) + "/controller/events"));
    EXPECT_THAT(simulator.Output(), HasSubstr("SIGINT"));

    EXPECT_EQ("{\n\"_type\": \"auto\"\n,\"value\": true}\n", Request(port, "GET", "/controller/auto").body);
    // The client connects before the key is sent, so that neither the lit buttons nor the ticket
    // can be missed.
    LoopbackWebSocketClient events;
    ASSERT_TRUE(events.Connect(port, "/controller/events")) << events.HandshakeAnswer();
    const auto greeting = events.Read();
    ASSERT_TRUE(greeting);
    EXPECT_EQ("Devire Websocket ready", greeting->payload);

    // The pressed key lights its LED while it is held; the main loop's writes
    // send the module's buttons lit and then dark, and the ticket comes with
    // the release.
    const HttpAnswer key = Oru::Testing::ParseAnswer(Oru::Testing::HttpRequest(
        port, "POST", "/controller/input/key", "{\"inputKey\": \"Menu\", \"duration\": 300}"));
    // The answer comes at once with the ticket's number, while the key is held for 300 ms
    // afterwards. The end of the work is reported only by the ticket event.
    EXPECT_EQ("HTTP/1.1 202 Working", key.statusLine);
    EXPECT_EQ("1\n", key.body);
    // The expression accepts any state name but wants Menu as the first item and its color White,
    // so the buttons of other modules and the dark ones sent later do not match.
    const std::regex lit("^\\{\n\"_type\": \"buttons\",\n\"items\": \\[\n\\{\n\"name\": \"Menu\",\n\"state\": \"[A-Za-z]+\","
                         "\n\"color\": \"White\"");
    bool litSeen = false;
    bool ticketSeen = false;
    // The first write pass may come after the connection and send every module's buttons first.
    for (int i = 0; i < 20 && !ticketSeen; ++i) {
        // The loop ends with the ticket, so the lit buttons must have come before it. The limit of
        // 20 messages keeps a stream without a ticket from running on.
        const auto frame = events.Read();
        ASSERT_TRUE(frame) << "message " << i;
        if (std::regex_search(frame->payload, lit))
            litSeen = true;
        if (frame->payload.find("\"_type\":\"ticket\"") != std::string::npos) {
            EXPECT_THAT(frame->payload, HasSubstr("\"ticket\": 1,"));
            ticketSeen = true;
        }
    }
    EXPECT_TRUE(litSeen) << "no buttons document showed Menu lit";
    EXPECT_TRUE(ticketSeen);
    events.Disconnect();

    // While the test driver is off, a key is not accepted. Switching it on again starts the ticket
    // numbers afresh, so the next key gets 1 and not 2.
    EXPECT_EQ("OK", Request(port, "PATCH", "/controller/auto?off").body);
    EXPECT_THAT(Request(port, "POST", "/controller/input/key?Menu").statusLine, Not(HasSubstr("202")));
    EXPECT_EQ("OK", Request(port, "PATCH", "/controller/auto?on").body);
    EXPECT_EQ("1\n", Request(port, "POST", "/controller/input/key?Menu").body);

    simulator.Signal(GetParam().signal);
    EXPECT_EQ(0, simulator.Wait()) << simulator.Output();
    EXPECT_THAT(simulator.Output(), HasSubstr("stopping (signal " + std::to_string(GetParam().signal) + ")"));
}

// Between them the runs use both spellings of an option, the default and a given address, and both
// signals.
INSTANTIATE_TEST_SUITE_P(
    Runs, PanelSimulatorRunTest,
    ::testing::Values(RunCase{"DefaultModulesSigint", {"--port", "0"}, "E,A,B,C,D", SIGINT},
                      RunCase{"ListedModulesSigterm", {"--port=0", "--modules", "E,B,C,D"}, "E,B,C,D", SIGTERM},
                      RunCase{"OneModuleAddressGiven", {"--address", "127.0.0.1", "--port", "0", "--modules", "E"},
                              "E", SIGTERM}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// GET /exit answers, stops the server and so ends the program with status 0.
TEST(PanelSimulatorEndToEndTest, ExitEndsTheProgram)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    const Oru::Testing::OsVersionFile osVersion;
    Simulator simulator({"--port", "0", "--modules", "E"});
    const int port = simulator.Port();
    ASSERT_NE(0, port) << simulator.Output();
    // The answer has to reach the client before the server goes down. No signal is sent here; the
    // request alone ends the process.
    EXPECT_EQ("Bye!", Request(port, "GET", "/exit").body);
    EXPECT_EQ(0, simulator.Wait()) << simulator.Output();
    EXPECT_THAT(simulator.Output(), HasSubstr("stopping (the server stopped on GET /exit)"));
}

// The listings advertise the address it listens on, and the default web directory.
TEST(PanelSimulatorEndToEndTest, RoutesAdvertiseTheListeningAddress)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    const Oru::Testing::OsVersionFile osVersion;
    Simulator simulator({"--port", "0", "--modules", "E"});
    const int port = simulator.Port();
    ASSERT_NE(0, port) << simulator.Output();
    // The program was given port 0, so the listings must show the port it really got and not the
    // option's value.
    const std::string origin = "http://127.0.0.1:" + std::to_string(port);
    const std::string routes = Request(port, "GET", "/routes").body;
    EXPECT_THAT(routes, ::testing::StartsWith("Browse files at " + origin + " /tmp\n"));
    EXPECT_THAT(routes, HasSubstr("GET " + origin + "/versions\n"));
    EXPECT_THAT(routes, HasSubstr("WebSocket ws://127.0.0.1:" + std::to_string(port) + "/controller/events"));
    EXPECT_THAT(Request(port, "GET", "/home").body, HasSubstr("<a href = \"" + origin + "/\"</a>http ->/tmp"));
    simulator.Signal(SIGTERM);
    EXPECT_EQ(0, simulator.Wait()) << simulator.Output();
}

// Switching the test driver off closes the event socket's clients with a close
// frame; once it is on again, a client that connects again receives events.
TEST(PanelSimulatorEndToEndTest, EventClientsAreClosedWhenTheTestDriverGoesOff)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    const Oru::Testing::OsVersionFile osVersion;
    Simulator simulator({"--port", "0", "--modules", "E"});
    const int port = simulator.Port();
    ASSERT_NE(0, port) << simulator.Output();
    LoopbackWebSocketClient before;
    ASSERT_TRUE(before.Connect(port, "/controller/events")) << before.HandshakeAnswer();
    ASSERT_EQ("Devire Websocket ready", before.Read()->payload);

    EXPECT_EQ("OK", Request(port, "PATCH", "/controller/auto?off").body);
    // Opcode 0x8 is the WebSocket close frame. An empty frame means that the connection ended or
    // gave nothing, which the assertion after the loop reports.
    std::optional<LoopbackWebSocketClient::Frame> frame;
    // Buttons documents of the first write passes may come before the close frame.
    do
        frame = before.Read();
    while (frame && frame->opcode != 0x8);
    ASSERT_TRUE(frame) << "no close frame";
    // The payload is the close code in network byte order: 0x03E9 is 3 * 256 + 233 = 1001, "going
    // away".
    EXPECT_EQ(std::string("\x03\xE9", 2), frame->payload);
    // The closing handshake needs the client's own close frame; the end of the connection is
    // checked after it.
    before.SendClose();
    EXPECT_TRUE(before.WaitClosed());
    LoopbackWebSocketClient during;
    // While the test driver is off, the route refuses new clients as well.
    EXPECT_FALSE(during.Connect(port, "/controller/events"));

    EXPECT_EQ("OK", Request(port, "PATCH", "/controller/auto?on").body);
    LoopbackWebSocketClient after;
    ASSERT_TRUE(after.Connect(port, "/controller/events")) << after.HandshakeAnswer();
    ASSERT_EQ("Devire Websocket ready", after.Read()->payload);
    EXPECT_EQ("1\n", Request(port, "POST", "/controller/input/key?Menu").body);
    bool ticketSeen = false;
    // Buttons documents may come before the ticket here too, so several messages are looked
    // through.
    for (int i = 0; i < 20 && !ticketSeen; ++i) {
        frame = after.Read();
        ASSERT_TRUE(frame) << "message " << i;
        ticketSeen = frame->payload.find("\"_type\":\"ticket\"") != std::string::npos;
    }
    EXPECT_TRUE(ticketSeen);
    simulator.Signal(SIGTERM);
    EXPECT_EQ(0, simulator.Wait()) << simulator.Output();
}

// Without options it serves on 127.0.0.1:52720.
TEST(PanelSimulatorEndToEndTest, DefaultsServeOnTheFixedLoopbackPort)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    // An earlier user of the fixed port may still hold it, and this test cannot move to a free
    // one.
    ASSERT_TRUE(Oru::Testing::WaitUntilThePortIsFree(Oru::Testing::FixedPort)) << "52720 stayed taken";
    const Oru::Testing::OsVersionFile osVersion;
    // Without Defaults the constructor would add a screenshot folder, and the run would no longer
    // be one without options.
    Simulator simulator({}, Simulator::Folders::Defaults);
    ASSERT_TRUE(simulator.WaitFor(std::regex("serving http://127\\.0\\.0\\.1:52720 with modules E,A,B,C,D\n")))
        << simulator.Output();
    EXPECT_EQ("HTTP/1.1 200 OK", Request(Oru::Testing::FixedPort, "GET", "/controller/auto").statusLine);
    simulator.Signal(SIGINT);
    EXPECT_EQ(0, simulator.Wait()) << simulator.Output();
    // VarLog() is the test's view of the folder that the child sees as /var/log. The path below it
    // is the program's default log folder.
    EXPECT_THAT(Oru::Testing::ReadFile(simulator.VarLog() / "ORULogs/pmx-wyn/devire/devire.all.log"),
                HasSubstr("serving http://127.0.0.1:52720 with modules E,A,B,C,D\n"));
}

// Without the OS version file the public web services cannot be made: the
// program names the setting, ends with 1 and serves nothing.
TEST(PanelSimulatorEndToEndTest, MissingOsVersionFileEndsTheProgram)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    const Oru::Testing::TemporaryFolder folder("panel-simulator");
    const std::string logFolder = (folder.Path() / "log").string();
    struct Case
    {
        const char* value;
        const char* output;
    };
    // A null value stands for a variable that is not set, and the empty string for one that is set
    // to nothing. Both are reported as not set, while a relative path gets a message of its own.
    const Case cases[] = {
        {nullptr, "panel-simulator: the environment variable osVersionFilePath is not set: it names the OS version file"},
        {"", "panel-simulator: the environment variable osVersionFilePath is not set"},
        {"etc/debian_version", "panel-simulator: osVersionFilePath \"etc/debian_version\" is not an absolute path"},
    };
    for (const Case& c : cases) {
        // setenv needs a real string, so the null case removes the variable instead. The change is
        // made in the test's own environment because the child inherits it.
        if (c.value == nullptr)
            unsetenv("osVersionFilePath");
        else
            setenv("osVersionFilePath", c.value, 1);
        Simulator simulator({"--port", "0", "--log-folder", logFolder});
        EXPECT_EQ(1, simulator.Wait()) << c.output;
        EXPECT_THAT(simulator.Output(), HasSubstr(c.output));
        EXPECT_THAT(simulator.Output(), Not(HasSubstr("serving")));
    }
}

// A log folder that cannot be made is named with the option that chooses another.
TEST(PanelSimulatorEndToEndTest, LogFolderThatCannotBeMadeEndsTheProgram)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    const Oru::Testing::OsVersionFile osVersion;
    const Oru::Testing::TemporaryFolder folder("panel-simulator");
    // A folder below a regular file cannot be made by any user, not even root, so the failure does
    // not depend on permissions.
    std::ofstream(folder.Path() / "file") << "x";
    const std::string below = (folder.Path() / "file" / "log").string();
    Simulator simulator({"--port", "0", "--log-folder", below});
    EXPECT_EQ(1, simulator.Wait());
    // The text stops after the colon, where the reason follows, so its wording is left open.
    EXPECT_THAT(simulator.Output(), HasSubstr("panel-simulator: cannot make the folder " + below + ": "));
    EXPECT_THAT(simulator.Output(), HasSubstr("choose another with --log-folder"));
}

namespace {

namespace fs = std::filesystem;

// The simulator with the public web services' folders of the test, the OS
// version files and the panel's serial number in its environment, and the
// stand-in frame buffer preloaded over a regular file.
class PanelSimulatorServicesTest : public ::testing::Test
{
protected:
    PanelSimulatorServicesTest()
    {
        fs::create_directories(logFolder);
        fs::create_directories(screenshots);
        // The earlier line lets TestMarkers see that the program appends to an existing log and
        // does not empty it.
        std::ofstream(logFile) << "before\n";
        // The file is as large as the screen it stands for: 800 * 480 pixels of 4 bytes are
        // 1,536,000 bytes.
        std::ofstream(device, std::ios::binary) << std::string(800 * 480 * 4, '\x20');
        setenv("FRAMEBUFFER", device.c_str(), 1);
        for (const std::string& entry : Oru::Testing::PreloadEnvironment(ORU_FAKE_FRAME_BUFFER_PRELOAD)) {
            // Only the first equals sign separates name and value, so a value may contain others.
            const std::size_t equals = entry.find('=');
            setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
        }
        // The preloaded stand-in comes before the sanitizer's runtime in a sanitizer build.
        const char* asan = std::getenv("ASAN_OPTIONS");
        // Options that are already set are kept, and the new one is added after a colon, the
        // separator of this list.
        setenv("ASAN_OPTIONS", ((asan ? std::string(asan) + ":" : std::string()) + "verify_asan_link_order=0").c_str(), 1);
        // The quotation marks in the name make the versions document show that it escapes them.
        setenv("PRODUCT_NICE_NAME", "Panel \"Sim\"", 1);
        setenv("serialNumber", "SN-42", 1);
    }

    std::string Get(const std::string& uri) { return Request(port, "GET", uri).body; }
    std::string Send(const std::string& method, const std::string& uri) { return Request(port, method, uri).body; }

    const Oru::Testing::OsVersionFile osVersion{"12.11", "3.0.1.7"};
    Oru::Testing::TemporaryFolder folder{"panel-simulator"};
    // Each path is built from a member declared above it, so the order of these declarations
    // matters.
    const fs::path logFolder = folder.Path() / "log";
    const fs::path logFile = logFolder / "devire.all.log";
    const fs::path screenshots = folder.Path() / "screenshot";
    const fs::path device = folder.Path() / "fb0";
    // Declared after the folder and so destroyed before it: the process is gone when its files are
    // removed.
    std::unique_ptr<Simulator> simulator;
    int port = 0;

    // This is apart from the constructor so that a test can still change the environment or the
    // folders; the child sees only what was set before this call.
    void Start()
    {
        simulator = std::make_unique<Simulator>(std::vector<std::string>{
            "--port", "0", "--log-folder", logFolder.string(), "--screenshot-folder", screenshots.string()});
        port = simulator->Port();
        // The preload reaches the child only.
        unsetenv("LD_PRELOAD");
    }
    void TearDown() override
    {
        // A test that ended before Start() has no process to stop.
        if (!simulator)
            return;
        simulator->Signal(SIGTERM);
        EXPECT_EQ(0, simulator->Wait()) << simulator->Output();
    }
};

} // namespace

TEST_F(PanelSimulatorServicesTest, VersionsAndModules)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    Start();
    ASSERT_NE(0, port) << simulator->Output();
    EXPECT_EQ("{\n\"_type\": \"versions\",\n\"os\": \"12.11.0.0\",\n\"compiler\": \"7.4.0.0\",\n"
              "\"webserver\": \"1.13.0.0\",\n\"controller\": \"1.0.0.0\",\n\"qt\": \"5.12.6.0\",\n"
              "\"json\": \"1.9.3.0\",\n\"product\": \"3.0.1.7\",\n\"productName\": \"Panel \\\"Sim\\\"\"\n}\n",
              Get("/versions"));
    // Start() names no modules, so these are the five default ones.
    EXPECT_EQ("5", Get("/controller/moduleCount"));
    const std::string modules = Get("/controller/modules");
    EXPECT_THAT(modules, HasSubstr("\"_type\": \"modules\",\n\"serial\": \"SN-42\",\n\"count\": 5,\n"));
    EXPECT_THAT(modules, HasSubstr("\"name\": \"SpecialKeys\""));
    EXPECT_THAT(Get("/controller/module?Jog"), HasSubstr("\"_type\": \"module\",\n\"name\": \"Jog\",\n"));
    EXPECT_THAT(Get("/controller/module?Nope"), HasSubstr("Module not found Nope"));
}

TEST_F(PanelSimulatorServicesTest, ButtonsAndLeds)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    Start();
    ASSERT_NE(0, port) << simulator->Output();
    EXPECT_THAT(Get("/controller/buttons"), HasSubstr("\"_type\": \"buttons\""));
    EXPECT_THAT(Get("/controller/button?Menu"), HasSubstr("\"_type\": \"button\",\n\"name\": \"Menu\""));
    EXPECT_THAT(Get("/controller/keys"), HasSubstr("\"_type\": \"inputs\""));
    EXPECT_THAT(Get("/controller/keys/brief"), HasSubstr("\"_type\": \"inputsBrief\""));

    // By button name, with blink; by module name in hexadecimal; every module; the function keys.
    EXPECT_EQ("OK", Send("PATCH", "/controller/led?Menu,Red,blink"));
    const std::string menu = Get("/controller/led?Menu");
    EXPECT_THAT(menu, HasSubstr("\"color\": \"Red\""));
    EXPECT_THAT(menu, HasSubstr("\"blink\": \"Off\""));
    // The comma is sent as %2C, so the query has to be decoded before it is split. The color given
    // as plain hexadecimal digits is shown with a leading number sign.
    EXPECT_EQ("OK", Send("PATCH", "/controller/leds?F5-2x5%2CFF8000"));
    EXPECT_THAT(Get("/controller/leds?F5-2x5"), HasSubstr("\"color\": \"#FF8000\""));
    // The module is set by its name and read back through one of its keys.
    EXPECT_EQ("OK", Send("PATCH", "/controller/leds?F-Keys,Green"));
    EXPECT_THAT(Get("/controller/led?F7"), HasSubstr("\"color\": \"Green\""));
    EXPECT_EQ("OK", Send("PATCH", "/controller/led/intensity?2"));
    EXPECT_EQ("{\"_type\": \"ledIntensity\",\n\"value\": 2\n}", Get("/controller/led/intensity"));
    // With a color alone, every module is set. Menu was Red before, so reading Blue shows that the
    // earlier color was replaced.
    EXPECT_EQ("OK", Send("PATCH", "/controller/leds?Blue"));
    EXPECT_THAT(Get("/controller/led?Menu"), HasSubstr("\"color\": \"Blue\""));
    const HttpAnswer bad = Request(port, "PATCH", "/controller/leds?Menu,nope");
    EXPECT_EQ("HTTP/1.1 400 Bad Request", bad.statusLine);
    EXPECT_THAT(bad.body, HasSubstr("Invalid color nope"));
}

// The simulator logs into the log folder's file, which the log routes read;
// the markers answer the log bytes between begin and end: the simulator's
// own records of both and what the test appended.
TEST_F(PanelSimulatorServicesTest, TestMarkers)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    Start();
    ASSERT_NE(0, port) << simulator->Output();
    EXPECT_THAT(simulator->Output(), HasSubstr("  log: " + logFile.string() + "\n"));
    EXPECT_THAT(Oru::Testing::ReadFile(logFile), ::testing::StartsWith("before\n"));
    EXPECT_THAT(Oru::Testing::ReadFile(logFile), HasSubstr("INFO  [panel-simulator] serving http://127.0.0.1:"));
    EXPECT_EQ("OK", Send("POST", "/test/begin?Login%20test"));
    // The temporary stream is closed at the end of this statement, so the line is in the file
    // before the end marker is requested. Append mode keeps what the simulator has written.
    std::ofstream(logFile, std::ios::app) << "during the test\n";
    // The expression has to match the whole answer, so no other record may lie between the
    // markers. The end request carries no name; the one in its record comes from the begin
    // request, with %20 decoded to a blank.
    EXPECT_THAT(Send("POST", "/test/end"),
                ::testing::MatchesRegex("[-0-9 :.]+ INFO  \\[panel-simulator\\] Test::Begin Login test\n"
                                        "during the test\n"
                                        "[-0-9 :.]+ INFO  \\[panel-simulator\\] Test::End Login test\n"));
    // The file is read apart from the request, so the two agree only while nothing is logged in
    // between.
    EXPECT_EQ(Oru::Testing::ReadFile(logFile), Get("/log"));
    EXPECT_EQ(std::to_string(fs::file_size(logFile)), Get("/log/current"));
}

// Folders that do not exist yet are made at start.
TEST_F(PanelSimulatorServicesTest, MakesMissingFolders)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    // The constructor made both folders. Removing them also removes the prepared log file, so the
    // text found below was written by this run.
    fs::remove_all(logFolder);
    fs::remove_all(screenshots);
    Start();
    ASSERT_NE(0, port) << simulator->Output();
    EXPECT_TRUE(fs::is_directory(screenshots));
    EXPECT_THAT(Oru::Testing::ReadFile(logFile), HasSubstr("serving http://127.0.0.1:"));
}

// Without a frame buffer the screen routes answer why the device did not open.
TEST_F(PanelSimulatorServicesTest, ScreenWithoutAFrameBufferNamesTheOpenFailure)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    // This replaces the constructor's device and has to come before Start(). The program still
    // starts, and the missing device shows only in the answers of the screen routes.
    setenv("FRAMEBUFFER", (folder.Path() / "no-fb").c_str(), 1);
    Start();
    ASSERT_NE(0, port) << simulator->Output();
    const HttpAnswer properties = Request(port, "GET", "/screen/properties");
    EXPECT_EQ("HTTP/1.1 400 Bad Request", properties.statusLine);
    EXPECT_THAT(properties.body,
                HasSubstr("\"message\": \"open " + (folder.Path() / "no-fb").string() + ": No such file or directory\""));
    EXPECT_THAT(Request(port, "POST", "/screen/save").body, HasSubstr(": No such file or directory\""));
}

TEST_F(PanelSimulatorServicesTest, Screen)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    Start();
    ASSERT_NE(0, port) << simulator->Output();
    EXPECT_EQ("{\n\"_type\": \"screen\",\n\"width\": 800,\n\"height\": 480,\n\"bpp\": 32\n}\n",
              Get("/screen/properties"));
    const HttpAnswer shot = Request(port, "GET", "/screen?shot.png");
    EXPECT_THAT(shot.headers, ::testing::Contains("Content-Type: image/png"));
    // The body is the saved file followed by three more bytes. The length is given because the
    // last one is a null byte, at which a string made from the literal alone would end.
    EXPECT_EQ(Oru::Testing::ReadFile(screenshots / "shot.png") + std::string("\r\n\0", 3), shot.body);
    EXPECT_EQ("OK", Send("POST", "/screen/save"));
    // Without a name in the request the picture is saved as image1.jpg. The file route then
    // returns this newest picture, not the earlier shot.png.
    EXPECT_TRUE(fs::exists(screenshots / "image1.jpg"));
    EXPECT_EQ(Oru::Testing::ReadFile(screenshots / "image1.jpg") + std::string("\r\n\0", 3), Get("/screen/file"));
    // Decoded, the name is "../x", which would lead out of the screenshot folder and is refused.
    EXPECT_THAT(Get("/screen/file?..%2Fx"), HasSubstr("Screen file names stay in the screenshot folder"));
}
