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

// A delay that does not fit its 32 bits (-1 would wrap to 71 minutes a pass) is refused:
// its message, no run, status 1.
TEST(KeycapsProgramTest, DelayOutsideItsRangeIsRefused)
{
    for (const char* delay : {"-1", "4294967296"}) {
        const Oru::Testing::ProgramRun run = Oru::Testing::RunProgram(ORU_KEYCAPS, {"delay", delay});
        ASSERT_TRUE(run.status.has_value()) << "the program did not end; it wrote:\n" << run.output;
        ASSERT_TRUE(WIFEXITED(*run.status)) << "status " << *run.status;
        EXPECT_EQ(1, WEXITSTATUS(*run.status)) << delay;
        EXPECT_EQ(std::string("Invalid option delay ") + delay + "\n\n", run.output);
        EXPECT_EQ("", run.error);
    }
}
