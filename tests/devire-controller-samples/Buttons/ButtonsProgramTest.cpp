// The buttons program run as a child process with no modules on the real USB bus: its texts and exit status with keys from a pipe.
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <string>

// Escape from the pipe ends it after the header, with status 0 and nothing on standard error.
TEST(ButtonsProgramTest, PrintsTheHeaderAndEndsOnEscape)
{
    const Oru::Testing::ProgramRun run = Oru::Testing::RunProgram(ORU_BUTTONS, {}, "\033");
    ASSERT_TRUE(run.status.has_value()) << "the program did not end; it wrote:\n" << run.output;
    ASSERT_TRUE(WIFEXITED(*run.status));
    EXPECT_EQ(0, WEXITSTATUS(*run.status));
    EXPECT_EQ("\nhandle    MODU 012345678901234\n", run.output);
    EXPECT_EQ("", run.error);
}
