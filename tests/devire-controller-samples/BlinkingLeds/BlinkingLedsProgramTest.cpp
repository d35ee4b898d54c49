// The twinkle program run as a child process with no modules on the real USB bus: without a module with LEDs it stops in its first pass.
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

TEST(BlinkingLedsProgramTest, EndsByItselfWithoutAModuleWithLeds)
{
    const Oru::Testing::ProgramRun run = Oru::Testing::RunProgram(ORU_TWINKLE, {}, "");
    ASSERT_TRUE(run.status.has_value()) << "the program did not end; it wrote:\n" << run.output;
    ASSERT_TRUE(WIFEXITED(*run.status));
    EXPECT_EQ(0, WEXITSTATUS(*run.status));
    EXPECT_EQ("\n", run.output);
    EXPECT_EQ("", run.error);
}
