// The lever program run as a child process with no modules on the real USB bus: it says that no lever module is there and ends.
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

TEST(LeverProgramTest, EndsWithoutALeverModule)
{
    const Oru::Testing::ProgramRun run = Oru::Testing::RunProgram(ORU_LEVER, {}, "");
    ASSERT_TRUE(run.status.has_value()) << "the program did not end; it wrote:\n" << run.output;
    ASSERT_TRUE(WIFEXITED(*run.status));
    EXPECT_EQ(0, WEXITSTATUS(*run.status));
    EXPECT_EQ("\n", run.output);
    EXPECT_EQ("no lever module connected\n", run.error);
}
