// The keys program run as a child process with no modules on the real USB bus: its texts and exit codes with keys from a pipe, and its signals on a pseudo-terminal.
#include "support/ChildProcess.h"
#include "support/SampleTexts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const Header = "handle   MODU 012345678901234\n";
const char* const ClearBytes = "\033c\033[2J\033[1;1H";
const char* const DeviceSyntax = Oru::Testing::SampleDeviceSyntax;
const char* const Help = Oru::Testing::SampleHelp;
// The toggle lines after "debug" (Handle, Protocol and notifications on), with Write as given.
std::string DebugToggles(bool write)
{
    return std::string("  h : toggle device handle logging true\n") + "  w : toggle written packets logging " +
           (write ? "true" : "false") +
           "\n"
           "  r : toggle receive packets logging false\n"
           "  d : toggle data logging false\n"
           "  e : toggle elapsed time logging false\n"
           "  p : toggle protocol logging true\n"
           "  n : toggle notifications logging true\n"
           "  t : toggle timeout logging false\n";
}

// The keys program with the given standard streams.
pid_t Spawn(const std::vector<std::string>& words, int input, int output, int error)
{
    return Oru::Testing::Spawn(ORU_KEYS, words, input, output, error);
}

using Oru::Testing::Drain;
using Oru::Testing::WaitFor;

struct ProgramCase
{
    const char* name;
    std::vector<std::string> arguments;
    // Written to the program's standard input at once; the pipe stays open.
    std::string keys;
    std::string output;
    // Refused options end the program with 1.
    int status = 0;
};

std::ostream& operator<<(std::ostream& os, const ProgramCase& c)
{
    return os << c.name;
}

class KeysProgramTest : public testing::TestWithParam<ProgramCase>
{
};

const std::vector<ProgramCase> ProgramCases = {
    {"EscapeEndsIt", {}, "\033", std::string("\n") + Header},
    {"ArrowKeyBeginsWithEscape", {}, "\033[A", std::string("\n") + Header},
    {"UnknownWordsAreIgnored", {"--nonsense", "x"}, "\033", std::string("\n") + Header},
    {"Help", {"help"}, "", std::string("\n") + DeviceSyntax + Help},
    {"QuestionMarkAfterOtherOptions", {"noblink", "/?"}, "",
     std::string("call::DeactivateOledBlinking()\n\n") + DeviceSyntax + Help},
    {"DeviceWithoutTypeShowsTheHelp", {"device"}, "", std::string("\n") + Help, 1},
    {"UnknownDevice", {"device", "A", "bogus"}, "", std::string("\nUnknown device bogus\n") + DeviceSyntax, 1},
    {"Noblink", {"noblink"}, "\033", std::string("call::DeactivateOledBlinking()\n\n") + Header},
    {"DebugHelpShowsTheTogglesAndWTogglesWrite", {"debug"}, "?w?\033",
     std::string("\n") + Header + ClearBytes + Help + DebugToggles(false) + ClearBytes + Help + DebugToggles(true)},
    {"ClearKey", {}, "c\033", std::string("\n") + Header + ClearBytes},
};

} // namespace

// Standard output byte for byte, nothing on standard error and the case's exit status.
TEST_P(KeysProgramTest, WritesItsTextsAndEndsWithItsStatus)
{
    const ProgramCase& expected = GetParam();
    int input[2];
    int output[2];
    int error[2];
    ASSERT_EQ(0, pipe(input));
    ASSERT_EQ(0, pipe(output));
    ASSERT_EQ(0, pipe(error));
    const pid_t child = Spawn(expected.arguments, input[0], output[1], error[1]);
    close(input[0]);
    close(output[1]);
    close(error[1]);
    ASSERT_GT(child, 0);
    ASSERT_EQ(static_cast<ssize_t>(expected.keys.size()), write(input[1], expected.keys.data(), expected.keys.size()));

    const std::optional<int> status = WaitFor(child);
    if (!status) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    close(input[1]);
    const std::string written = Drain(output[0]);
    const std::string errors = Drain(error[0]);
    close(output[0]);
    close(error[0]);
    ASSERT_TRUE(status.has_value()) << "the program did not end; it wrote:\n" << written;
    ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(expected.status, WEXITSTATUS(*status));
    EXPECT_EQ(expected.output, written);
    EXPECT_EQ("", errors);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, KeysProgramTest, testing::ValuesIn(ProgramCases),
                         [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

// Standard input at its end (/dev/null) is no key and does not keep the end
// of the program from draining its input.
TEST(KeysEndOfInputTest, EndOfInputIsNoKeyAndTheProgramStillEnds)
{
    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int output[2];
    ASSERT_EQ(0, pipe(output));
    const pid_t child = Spawn({"device"}, input, output[1], output[1]);
    close(input);
    close(output[1]);
    ASSERT_GT(child, 0);
    const std::optional<int> status = WaitFor(child);
    if (!status) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    const std::string written = Drain(output[0]);
    close(output[0]);
    ASSERT_TRUE(status.has_value()) << "the program hung at its end";
    ASSERT_TRUE(WIFEXITED(*status));
    // The device option without a value is refused.
    EXPECT_EQ(1, WEXITSTATUS(*status));
    EXPECT_EQ(std::string("\n") + Help, written);
}

namespace {

// The program on a pseudo-terminal: its standard input and output are the
// terminal's slave side, which the test keeps open to read its settings.
class KeysSignalTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
        ASSERT_EQ(0, tcgetattr(slave, &initial));
        ASSERT_TRUE(initial.c_lflag & ICANON);
        ASSERT_TRUE(initial.c_lflag & ECHO);
        errors = open("/dev/null", O_WRONLY | O_CLOEXEC);
        child = Spawn({}, slave, slave, errors);
        ASSERT_GT(child, 0);
        // The header comes after the set-up, which put the terminal in raw mode.
        std::string shown;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (shown.find("handle   MODU") == std::string::npos && std::chrono::steady_clock::now() < deadline)
            shown += Drain(master, std::chrono::milliseconds(50));
        ASSERT_NE(std::string::npos, shown.find("handle   MODU")) << shown;
        ASSERT_FALSE(LocalFlags() & ICANON) << "the program did not switch the terminal to raw mode";
        ASSERT_FALSE(LocalFlags() & ECHO);
        ASSERT_TRUE(LocalFlags() & ISIG) << "the signal keys must stay active";
    }

    void TearDown() override
    {
        if (child > 0 && waitpid(child, nullptr, WNOHANG) == 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        close(errors);
        close(slave);
        close(master);
    }

    tcflag_t LocalFlags() const
    {
        termios now{};
        tcgetattr(slave, &now);
        return now.c_lflag;
    }

    int master = -1;
    int slave = -1;
    int errors = -1;
    pid_t child = -1;
    termios initial{};
};

} // namespace

// A terminating signal ends the process by that signal, with the user's terminal settings back.
TEST_P(KeysSignalTest, TerminatingSignalEndsTheProcessWithTheTerminalRestored)
{
    ASSERT_EQ(0, kill(child, GetParam()));
    const std::optional<int> status = WaitFor(child);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    ASSERT_TRUE(WIFSIGNALED(*status)) << "status " << *status;
    EXPECT_EQ(GetParam(), WTERMSIG(*status));
    child = -1;
    EXPECT_EQ(initial.c_lflag, LocalFlags()) << "the terminal was left in raw mode";
}

INSTANTIATE_TEST_SUITE_P(Signals, KeysSignalTest, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

// SIGTSTP: the terminal is restored while the process is suspended; once
// continued, Run returns and the process exits with status 0.
TEST_F(KeysSignalTest, StopSignalSuspendsThenRunReturnsAfterTheContinue)
{
    ASSERT_EQ(0, kill(child, SIGTSTP));
    const std::optional<int> stopped = WaitFor(child, true);
    ASSERT_TRUE(stopped.has_value()) << "the program did not stop";
    ASSERT_TRUE(WIFSTOPPED(*stopped)) << "status " << *stopped;
    EXPECT_EQ(SIGTSTP, WSTOPSIG(*stopped));
    EXPECT_EQ(initial.c_lflag, LocalFlags()) << "the suspended program left the terminal in raw mode";

    ASSERT_EQ(0, kill(child, SIGCONT));
    const std::optional<int> status = WaitFor(child);
    ASSERT_TRUE(status.has_value()) << "the program did not end after the continue";
    ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(0, WEXITSTATUS(*status));
    child = -1;
    EXPECT_EQ(initial.c_lflag, LocalFlags());
}
