// The stress program run as a child process with no modules on the real USB bus: silent, no listening port, ends with 0 soon after SIGINT.
#include "support/ProcessInspection.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

TEST(StressProgramTest, RunsWithoutModulesUntilSigintAndEndsWithZero)
{
    const Oru::Testing::InterruptedRun run = Oru::Testing::RunUntilInterrupted(ORU_STRESS, 300ms, 1s);
    ASSERT_FALSE(run.endedEarly) << "ended before SIGINT: " << run.output << run.error;
    EXPECT_TRUE(run.listening.empty()) << "listens on a TCP port";
    ASSERT_TRUE(run.status.has_value()) << "still running 1 s after SIGINT";
    ASSERT_TRUE(WIFEXITED(*run.status));
    EXPECT_EQ(0, WEXITSTATUS(*run.status));
    EXPECT_EQ("", run.output);
    EXPECT_EQ("", run.error);
}
