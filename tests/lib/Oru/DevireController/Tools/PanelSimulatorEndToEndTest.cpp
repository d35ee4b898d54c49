// The panel simulator run as a child process and driven over loopback HTTP and WebSocket: options, modules, the test driver's routes and events, signals.
#include "support/FixedPort.h"
#include "support/LoopbackHttpClient.h"
#include "support/LoopbackWebSocketClient.h"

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

#include <chrono>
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

// One run of the program; its standard output and error go to one pipe.
class Simulator
{
public:
    explicit Simulator(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), ORU_PANEL_SIMULATOR);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            throw std::runtime_error("pipe failed");
        _pid = fork();
        if (_pid == 0) {
            dup2(pipeEnds[1], 1);
            dup2(pipeEnds[1], 2);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipeEnds[1]);
        _output = pipeEnds[0];
    }

    ~Simulator()
    {
        if (_pid > 0 && !_status) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        close(_output);
    }

    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Reads the output until `pattern` matches it, for at most ten seconds.
    std::optional<std::smatch> WaitFor(const std::regex& pattern)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            std::smatch match;
            if (std::regex_search(_text, match, pattern))
                return match;
            if (ReadSome(100) == Read::End)
                break;
        }
        std::smatch match;
        if (std::regex_search(_text, match, pattern))
            return match;
        return std::nullopt;
    }

    // The port it serves on, once it printed where; 0 when it did not.
    int Port()
    {
        const auto match = WaitFor(std::regex("serving http://127\\.0\\.0\\.1:([0-9]+) "));
        return match ? std::stoi((*match)[1]) : 0;
    }

    // The exit code, once the process ended within ten seconds; -1 when it did not or ended by a signal.
    int Wait()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!_status && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid)
                _status = status;
            else
                ReadSome(20);
        }
        while (ReadSome(0) == Read::Data) {
        }
        if (!_status)
            return -1;
        return WIFEXITED(*_status) ? WEXITSTATUS(*_status) : -1;
    }

    void Signal(int signal) { kill(_pid, signal); }
    const std::string& Output() const { return _text; }

private:
    enum class Read
    {
        Data,
        Nothing,
        End,
    };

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

    pid_t _pid = -1;
    int _output = -1;
    std::string _text;
    std::optional<int> _status;
};

HttpAnswer Request(int port, const std::string& method, const std::string& uri)
{
    return Oru::Testing::ParseAnswer(Oru::Testing::HttpRequest(port, method, uri));
}

struct OptionCase
{
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    const char* output;
};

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
        {"help", {"--help"}, 0, "usage: panel-simulator [--modules LETTERS]"},
    };
    for (const auto& c : cases) {
        Simulator simulator(c.arguments);
        EXPECT_EQ(c.exitCode, simulator.Wait()) << c.name;
        EXPECT_THAT(simulator.Output(), HasSubstr(c.output)) << c.name;
        EXPECT_THAT(simulator.Output(), HasSubstr("usage:")) << c.name;
    }
}

// A port another server holds: the program says why and ends with 1.
TEST(PanelSimulatorEndToEndTest, TakenPortEndsTheProgram)
{
    Simulator first({"--port", "0", "--modules", "D"});
    const int port = first.Port();
    ASSERT_NE(0, port) << first.Output();
    Simulator second({"--port", std::to_string(port)});
    EXPECT_EQ(1, second.Wait());
    EXPECT_THAT(second.Output(), HasSubstr("panel-simulator: "));
    EXPECT_THAT(second.Output(), Not(HasSubstr("serving")));
    first.Signal(SIGTERM);
    EXPECT_EQ(0, first.Wait()) << first.Output();
}

// The chosen or default modules, the test driver's routes and events from
// start to end, the switch, and a clean stop on either signal.
TEST_P(PanelSimulatorRunTest, ServesTheTestDriverUntilASignal)
{
    Simulator simulator(GetParam().arguments);
    const int port = simulator.Port();
    ASSERT_NE(0, port) << simulator.Output();
    EXPECT_THAT(simulator.Output(), HasSubstr(std::string("with modules ") + GetParam().letters + "\n"));
    EXPECT_THAT(simulator.Output(), HasSubstr("ws://127.0.0.1:" + std::to_string(port) + "/controller/events"));
    EXPECT_THAT(simulator.Output(), HasSubstr("SIGINT"));

    EXPECT_EQ("{\n\"_type\": \"auto\"\n,\"value\": true}\n", Request(port, "GET", "/controller/auto").body);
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
    EXPECT_EQ("HTTP/1.1 202 Working", key.statusLine);
    EXPECT_EQ("1\n", key.body);
    const std::regex lit("^\\{\n\"_type\": \"buttons\",\n\"items\": \\[\n\\{\n\"name\": \"Menu\",\n\"state\": \"[A-Za-z]+\","
                         "\n\"color\": \"White\"");
    bool litSeen = false;
    bool ticketSeen = false;
    // The first write pass may come after the connection and send every module's buttons first.
    for (int i = 0; i < 20 && !ticketSeen; ++i) {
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

    EXPECT_EQ("OK", Request(port, "PATCH", "/controller/auto?off").body);
    EXPECT_THAT(Request(port, "POST", "/controller/input/key?Menu").statusLine, Not(HasSubstr("202")));
    EXPECT_EQ("OK", Request(port, "PATCH", "/controller/auto?on").body);
    EXPECT_EQ("1\n", Request(port, "POST", "/controller/input/key?Menu").body);

    simulator.Signal(GetParam().signal);
    EXPECT_EQ(0, simulator.Wait()) << simulator.Output();
    EXPECT_THAT(simulator.Output(), HasSubstr("stopping (signal " + std::to_string(GetParam().signal) + ")"));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PanelSimulatorRunTest,
    ::testing::Values(RunCase{"DefaultModulesSigint", {"--port", "0"}, "E,A,B,C,D", SIGINT},
                      RunCase{"ListedModulesSigterm", {"--port=0", "--modules", "E,B,C,D"}, "E,B,C,D", SIGTERM},
                      RunCase{"OneModuleAddressGiven", {"--address", "127.0.0.1", "--port", "0", "--modules", "E"},
                              "E", SIGTERM}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// Without options it serves on 127.0.0.1:52720.
TEST(PanelSimulatorEndToEndTest, DefaultsServeOnTheFixedLoopbackPort)
{
    ASSERT_TRUE(Oru::Testing::WaitUntilThePortIsFree(Oru::Testing::FixedPort)) << "52720 stayed taken";
    Simulator simulator({});
    ASSERT_TRUE(simulator.WaitFor(std::regex("serving http://127\\.0\\.0\\.1:52720 with modules E,A,B,C,D\n")))
        << simulator.Output();
    EXPECT_EQ("HTTP/1.1 200 OK", Request(Oru::Testing::FixedPort, "GET", "/controller/auto").statusLine);
    simulator.Signal(SIGINT);
    EXPECT_EQ(0, simulator.Wait()) << simulator.Output();
}
