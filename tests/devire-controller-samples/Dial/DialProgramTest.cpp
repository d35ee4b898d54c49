// The dial program run as a child process with no modules on the real USB bus: its help, Escape without effect while no dial module is known, and the end by a signal.
#include "support/ChildProcess.h"
#include "support/SampleTexts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

const char* const DeviceSyntax = Oru::Testing::SampleDeviceSyntax;
const char* const Help = Oru::Testing::SampleHelp;

} // namespace

// The help ends the program by itself: status 0, the texts on standard output only.
TEST(DialProgramTest, HelpEndsWithStatusZero)
{
    const Oru::Testing::ProgramRun run = Oru::Testing::RunProgram(ORU_DIAL, {"help"});
    ASSERT_TRUE(run.status.has_value()) << "the program did not end; it wrote:\n" << run.output;
    ASSERT_TRUE(WIFEXITED(*run.status)) << "status " << *run.status;
    EXPECT_EQ(0, WEXITSTATUS(*run.status));
    EXPECT_EQ(std::string("\n") + DeviceSyntax + Help, run.output);
    EXPECT_EQ("", run.error);
}

namespace {

// The program on a pseudo-terminal (standard input and output), standard
// error on a pipe; the test keeps the slave side open to read its settings.
class DialSignalTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
        ASSERT_EQ(0, tcgetattr(slave, &initial));
        ASSERT_EQ(0, pipe(errors));
        child = Oru::Testing::Spawn(ORU_DIAL, {}, slave, slave, errors[1]);
        close(errors[1]);
        errors[1] = -1;
        ASSERT_GT(child, 0);
        // Raw mode comes with the set-up, before the main loop reads keys.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((LocalFlags() & ICANON) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(LocalFlags() & ICANON) << "the program did not switch the terminal to raw mode";
    }

    void TearDown() override
    {
        if (child > 0 && waitpid(child, nullptr, WNOHANG) == 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        close(errors[0]);
        close(slave);
        close(master);
    }

    tcflag_t LocalFlags() const
    {
        termios now{};
        tcgetattr(slave, &now);
        return now.c_lflag;
    }

    // Bytes typed on the terminal that the program has not read yet.
    int Unread() const
    {
        int pending = -1;
        return ioctl(slave, FIONREAD, &pending) == 0 ? pending : -1;
    }

    int master = -1;
    int slave = -1;
    int errors[2] = {-1, -1};
    pid_t child = -1;
    termios initial{};
};

} // namespace

// Escape is read and ignored; the signal then ends the process by that
// signal with the user's terminal settings back. Standard output has the
// start-up's line feed (the terminal adds its carriage return); standard
// error ends with the crash handler's line for the signal.
TEST_P(DialSignalTest, EscapeIsIgnoredAndTheSignalEndsTheProgram)
{
    ASSERT_EQ(1, write(master, "\033", 1));
    // The byte may reach the terminal's input queue only after the write returned, so the
    // queue must stay empty for a while before the key counts as read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto emptySince = std::chrono::steady_clock::now();
    bool empty = false;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto now = std::chrono::steady_clock::now();
        if (Unread() != 0) {
            empty = false;
        } else if (!empty) {
            empty = true;
            emptySince = now;
        } else if (now - emptySince >= std::chrono::milliseconds(100)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(0, Unread()) << "the program did not read the key";
    EXPECT_FALSE(Oru::Testing::WaitFor(child, false, std::chrono::milliseconds(300)).has_value())
        << "Escape ended the program without a dial module";

    const int signal = GetParam();
    ASSERT_EQ(0, kill(child, signal));
    const std::optional<int> status = Oru::Testing::WaitFor(child);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    child = -1;
    ASSERT_TRUE(WIFSIGNALED(*status)) << "status " << *status;
    EXPECT_EQ(signal, WTERMSIG(*status));
    EXPECT_EQ(initial.c_lflag, LocalFlags()) << "the terminal was left in raw mode";
    EXPECT_EQ("\r\n", Oru::Testing::Drain(master));

    std::string error = Oru::Testing::Drain(errors[0]);
    while (!error.empty() && error.back() == '\n')
        error.pop_back();
    const std::string last = error.substr(error.rfind('\n') + 1);
    const std::string expected = "ERROR: code 0, signal " + std::to_string(signal) + " (SIG" +
                                 sigabbrev_np(signal) + ", " + sigdescr_np(signal) + ") at 0x";
    EXPECT_EQ(expected, last.substr(0, expected.size())) << error;
}

INSTANTIATE_TEST_SUITE_P(Signals, DialSignalTest, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });
