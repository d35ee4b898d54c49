// The keycaps program as a child process with no modules on the real USB bus.
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

// Without a module with icon buttons it prints its header and stops with status 0.
TEST(KeycapsProgramTest, WithoutModulesPrintsTheHeaderAndEndsWithStatusZero)
{
    const Oru::Testing::ProgramRun run = Oru::Testing::RunProgram(ORU_KEYCAPS, {});
    ASSERT_TRUE(run.status.has_value()) << "the program did not end; it wrote:\n" << run.output;
    ASSERT_TRUE(WIFEXITED(*run.status)) << "status " << *run.status;
    EXPECT_EQ(0, WEXITSTATUS(*run.status));
    EXPECT_EQ("\nhandle    MODU 012345678901234\n", run.output);
    EXPECT_EQ("", run.error);
}
