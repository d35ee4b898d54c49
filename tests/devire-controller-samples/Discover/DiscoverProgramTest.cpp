// The discover program run as a child process with no modules on the real USB bus: silent without a logger, it ends after start unless it monitors, and then on Escape.
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

struct ProgramCase
{
    const char* name;
    std::vector<std::string> arguments;
    // Written to the program's standard input at once; the pipe stays open.
    std::string keys;
    // False: it is still running after half a second.
    bool ends;
};

std::ostream& operator<<(std::ostream& os, const ProgramCase& c)
{
    return os << c.name;
}

class DiscoverProgramTest : public testing::TestWithParam<ProgramCase>
{
};

} // namespace

TEST_P(DiscoverProgramTest, WritesNothingAndEndsAsItsOptionsSay)
{
    const ProgramCase& expected = GetParam();
    const auto limit = expected.ends ? std::chrono::milliseconds(10000) : std::chrono::milliseconds(500);
    const Oru::Testing::ProgramRun run = Oru::Testing::RunProgram(ORU_DISCOVER, expected.arguments, expected.keys, limit);
    if (!expected.ends) {
        EXPECT_FALSE(run.status.has_value()) << "the program ended without a key";
        return;
    }
    ASSERT_TRUE(run.status.has_value()) << "the program did not end; it wrote:\n" << run.output;
    ASSERT_TRUE(WIFEXITED(*run.status));
    EXPECT_EQ(0, WEXITSTATUS(*run.status));
    EXPECT_EQ("\n", run.output);
    EXPECT_EQ("", run.error);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, DiscoverProgramTest,
    testing::Values(ProgramCase{"EndsAfterStart", {}, "", true}, ProgramCase{"BriefEndsAfterStart", {"brief"}, "", true},
                    ProgramCase{"TwoDashesAreNoMonitoring", {"--monitoring"}, "", true},
                    ProgramCase{"MonitoringKeepsRunning", {"/Monitoring"}, "", false},
                    ProgramCase{"MonitoringEndsOnEscape", {"-monitoring"}, "\033", true}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });
