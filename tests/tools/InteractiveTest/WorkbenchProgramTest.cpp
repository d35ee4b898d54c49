// The workbench as a child process with no modules on the real USB bus: its help, the texts of its options, and its web server with the test driver.
#include "support/ChildProcess.h"
#include "support/LoopbackHttpClient.h"
#include "support/OsVersionFile.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <chrono>
#include <exception>
#include <string>
#include <thread>
#include <vector>

using Oru::Testing::ProgramRun;
using Oru::Testing::RunProgram;

namespace {

const char* const Blinking = "\ncall::DeactivateOledBlinking()\n";
const char* const LayoutList = "layout=name\n  0 BigKeys\n  1 OneIcon\n  2 TopBottom\n  3 Empty\n  4 Keys\n"
                               "  5 Train\n  6 Legacy\n";
const char* const Header = "\nhandle   MODU 012345678901234\n";

// True once 127.0.0.1:52720 can be bound, for at most a minute: a process
// outside the test run, or a local client's ephemeral port, may hold it.
bool WaitForTheFixedPort()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(52720);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool free = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(probe);
        if (free)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The workbench's own web server binds 52720 at start-up, also without the
// test driver: a run that lost the port to another process before its help
// ends with -1 and is repeated.
ProgramRun RunWorkbench(const std::vector<std::string>& arguments, const std::string& keys)
{
    ProgramRun run;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!WaitForTheFixedPort())
            return run;
        run = RunProgram(ORU_WORKBENCH, arguments, keys);
        const bool lostThePort = run.status && WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 255 &&
                                 run.output.find("layout=name") == std::string::npos;
        if (!lostThePort)
            return run;
    }
    return run;
}


struct OptionCase
{
    const char* name;
    std::vector<std::string> arguments;
    // In this order in standard output.
    std::vector<std::string> shown;
    std::vector<std::string> absent;
    // Refused options end the program with 1.
    int status = 0;
};

std::ostream& operator<<(std::ostream& os, const OptionCase& c)
{
    return os << c.name;
}

// The program's own server carries the public services, which read the OS
// version file that osVersionFilePath names.
class WorkbenchProgramTest : public testing::TestWithParam<OptionCase>
{
protected:
    Oru::Testing::OsVersionFile osVersion;
};

const std::vector<OptionCase> OptionCases = {
    {"NoArguments", {}, {Blinking, LayoutList, "InteractiveTestTo stop application", "capslock 0\n",
                         "filtering OFF\n", "  l L to increment/decrement the logging level NoLog\n", Header},
     {"HideFullscreen", "SetIcons", "SetLeds"}},
    {"IconSelectsTheOneIconLayout", {"icon", "7"},
     {"HideFullscreen\nSetIcons OneIcon\n", LayoutList, Header}, {"SetLeds"}},
    {"IconZeroOnlyHidesTheScreen", {"--iconIndex", "0"}, {"HideFullscreen\n", LayoutList}, {"SetIcons"}},
    {"IconWinsOverLayout", {"icon", "7", "layout", "Keys"}, {"SetIcons OneIcon\n"}, {"SetIcons Keys"}},
    {"LayoutTrainSetsTheTrainLeds", {"-layout=train"}, {"HideFullscreen\n", "SetLeds Train\n", LayoutList}, {}},
    {"LayoutByNumber", {"layout", "5"}, {"SetLeds Train\n"}, {}},
    {"LayoutLastSelectsNothing", {"layout"}, {"HideFullscreen\n"}, {"SetLeds"}},
    {"NoMonitoringHasNoHeader", {"nomonitoring"}, {LayoutList}, {"handle   MODU"}},
    // An icon number outside 16 bits is refused, not wrapped (65536 would be 0).
    {"IconOutsideSixteenBitsIsRefused", {"icon", "65536"}, {"Invalid option icon 65536\n"}, {"SetIcons", Header}, 1},
};

} // namespace

// Escape ends each run with status 0 (refused options end it with 1) and nothing on standard error.
TEST_P(WorkbenchProgramTest, ShowsTheTextsOfItsOptions)
{
    const OptionCase& c = GetParam();
    const ProgramRun run = RunWorkbench(c.arguments, "\033");
    ASSERT_TRUE(run.status.has_value()) << "the program did not end; it wrote:\n" << run.output;
    ASSERT_TRUE(WIFEXITED(*run.status)) << "status " << *run.status;
    EXPECT_EQ(c.status, WEXITSTATUS(*run.status));
    std::size_t at = 0;
    for (const std::string& text : c.shown) {
        const std::size_t found = run.output.find(text, at);
        EXPECT_NE(std::string::npos, found) << "missing or out of order: " << text << "\nin:\n" << run.output;
        if (found != std::string::npos)
            at = found + text.size();
    }
    for (const std::string& text : c.absent)
        EXPECT_EQ(std::string::npos, run.output.find(text)) << text << "\nin:\n" << run.output;
    EXPECT_EQ("", run.error);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, WorkbenchProgramTest, testing::ValuesIn(OptionCases),
                         [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// "help" shows the device syntax, the layouts and the help, then ends with 0.
TEST(WorkbenchHelpTest, HelpShowsTheLayoutsAndEnds)
{
    Oru::Testing::OsVersionFile osVersion;
    const ProgramRun run = RunWorkbench({"help"}, "");
    ASSERT_TRUE(run.status.has_value()) << run.output;
    ASSERT_TRUE(WIFEXITED(*run.status));
    EXPECT_EQ(0, WEXITSTATUS(*run.status));
    const std::string start = std::string(Blinking) + "HideFullscreen\nto accept specific modules, use device X Y\n";
    EXPECT_EQ(start, run.output.substr(0, start.size()));
    EXPECT_NE(std::string::npos, run.output.find(std::string("F F 4Buttons     F-4Keys\n") + LayoutList)) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(Header)) << run.output;
}


// With the test driver the program shows the test-driver help and its own
// server answers on 52720 until Escape.
TEST(WorkbenchTestDriverTest, ServesHttpOnTheFixedPort)
{
    Oru::Testing::OsVersionFile osVersion;
    ASSERT_TRUE(WaitForTheFixedPort()) << "port 52720 stayed busy";
    int input[2];
    int output[2];
    ASSERT_EQ(0, pipe(input));
    ASSERT_EQ(0, pipe(output));
    const pid_t child = Oru::Testing::Spawn(ORU_WORKBENCH, {"testDriver"}, input[0], output[1], output[1]);
    close(input[0]);
    close(output[1]);
    ASSERT_GT(child, 0);
    Oru::Testing::HttpAnswer answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        try {
            answer = Oru::Testing::ParseAnswer(Oru::Testing::HttpRequest(52720, "GET", "/routes"));
            // The server listens before its routes are all added.
            if (answer.statusLine == "HTTP/1.1 200 OK")
                break;
        } catch (const std::exception&) {
            // Not listening yet.
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(1, write(input[1], "\033", 1));
    const auto status = Oru::Testing::WaitFor(child);
    if (!status) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    close(input[1]);
    const std::string written = Oru::Testing::Drain(output[0]);
    close(output[0]);
    EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine) << written;
    const std::string help = std::string(LayoutList) +
                             "InteractiveTestTestDriver MODE\nPress SHIFT (second key on top bar) to toggle top icon\n"
                             "On connected keyboard press:\n";
    EXPECT_NE(std::string::npos, written.find(help)) << written;
    EXPECT_EQ(std::string::npos, written.find("To stop application")) << written;
    EXPECT_NE(std::string::npos, answer.body.find(":52720 /tmp\n")) << answer.body;
    ASSERT_TRUE(status.has_value()) << written;
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(0, WEXITSTATUS(*status));
}
