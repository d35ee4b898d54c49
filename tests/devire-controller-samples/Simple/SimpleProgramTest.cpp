// The simple program run as a child process with no modules on the real USB bus: silent, idle, no listening port, ends with 0 soon after SIGINT.
#include "support/ProcessInspection.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

TEST(SimpleProgramTest, IdlesWithoutModulesUntilSigintAndEndsWithZero)
{
    const Oru::Testing::InterruptedRun run = Oru::Testing::RunUntilInterrupted(ORU_SIMPLE, 1000ms, 5s);
    ASSERT_FALSE(run.endedEarly) << "ended before SIGINT: " << run.output << run.error;
    EXPECT_TRUE(run.listening.empty()) << "listens on a TCP port";
    // A loop that polled without waiting would have used about the whole second.
    EXPECT_GE(run.cpuMilliseconds, 0);
    EXPECT_LT(run.cpuMilliseconds, 250) << "the main loop does not wait";
    ASSERT_TRUE(run.status.has_value()) << "still running 5 s after SIGINT";
    ASSERT_TRUE(WIFEXITED(*run.status));
    EXPECT_EQ(0, WEXITSTATUS(*run.status));
    EXPECT_EQ("", run.output);
    EXPECT_EQ("", run.error);
}
