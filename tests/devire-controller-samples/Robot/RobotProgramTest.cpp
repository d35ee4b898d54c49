// The robot program run as a child process on the fake bus, its state file test.txt in a temporary home folder: it runs whatever the file holds until a signal, ignores Escape, and ends with -1 on a type it cannot parse.
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>

namespace {

struct StateFileCase
{
    const char* name;
    // Nothing is written when null.
    const char* contents;
};

class RobotProgramTest : public testing::TestWithParam<StateFileCase>
{
protected:
    void SetUp() override
    {
        if (const char* home = getenv("HOME"))
            _home = home;
        setenv("HOME", _folder.Path().c_str(), 1);
    }
    void TearDown() override
    {
        if (_home)
            setenv("HOME", _home->c_str(), 1);
        else
            unsetenv("HOME");
    }

    void WriteStateFile(const char* contents) const { std::ofstream(_folder.Path() / "test.txt") << contents; }

private:
    Oru::Testing::TemporaryFolder _folder{"robot-home"};
    std::optional<std::string> _home;
};

} // namespace

TEST_P(RobotProgramTest, RunsUntilASignalAndIgnoresEscape)
{
    if (GetParam().contents != nullptr)
        WriteStateFile(GetParam().contents);
    int input[2];
    int output[2];
    int error[2];
    ASSERT_EQ(0, pipe(input));
    ASSERT_EQ(0, pipe(output));
    ASSERT_EQ(0, pipe(error));
    const pid_t child = Oru::Testing::Spawn(ORU_ROBOT, {}, input[0], output[1], error[1]);
    close(input[0]);
    close(output[1]);
    close(error[1]);
    ASSERT_GT(child, 0);
    EXPECT_EQ(1, write(input[1], "\033", 1));

    const auto early = Oru::Testing::WaitFor(child, false, std::chrono::milliseconds(1500));
    if (!early)
        kill(child, SIGTERM);
    const auto status = early ? early : Oru::Testing::WaitFor(child);
    if (!status) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    close(input[1]);
    const std::string written = Oru::Testing::Drain(output[0]);
    const std::string errors = Oru::Testing::Drain(error[0]);
    close(output[0]);
    close(error[0]);

    ASSERT_FALSE(early.has_value()) << "ended by itself with status " << *early << "\n" << written << errors;
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFSIGNALED(*status)) << "status " << *status;
    EXPECT_EQ(SIGTERM, WTERMSIG(*status));
    EXPECT_EQ("", written);
    // The crash handler's report of the signal.
    EXPECT_NE(std::string::npos, errors.find("signal 15 (SIGTERM, Terminated)")) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    StateFiles, RobotProgramTest,
    testing::Values(StateFileCase{"NoStateFile", nullptr}, StateFileCase{"KeyStates", "A\n2 0 0\n\n"},
                    StateFileCase{"AllThenKeyStates", "all\nA\n3 1\n"}, StateFileCase{"Empty", ""}),
    [](const testing::TestParamInfo<StateFileCase>& info) { return std::string(info.param.name); });

// A type line that no module type matches leaves the main loop with an exception: exit code -1.
TEST_F(RobotProgramTest, AnUnknownTypeEndsTheProgram)
{
    WriteStateFile("Q\n1\n");
    const Oru::Testing::ProgramRun run = Oru::Testing::RunProgram(ORU_ROBOT, {}, "");
    ASSERT_TRUE(run.status.has_value()) << "the program did not end; it wrote:\n" << run.output << run.error;
    ASSERT_TRUE(WIFEXITED(*run.status));
    EXPECT_EQ(255, WEXITSTATUS(*run.status));
    EXPECT_EQ("\n", run.output);
    EXPECT_EQ("", run.error);
}
