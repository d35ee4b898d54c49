// The mixed program run as a child process with no modules on the real USB bus: its texts and exit status with keys from a pipe.
#include "support/ChildProcess.h"
#include "support/SampleTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const DeviceSyntax = Oru::Testing::SampleDeviceSyntax;
const char* const Help = Oru::Testing::SampleHelp;

struct ProgramCase
{
    const char* name;
    std::vector<std::string> arguments;
    std::string keys;
    std::string output;
};

std::ostream& operator<<(std::ostream& os, const ProgramCase& c)
{
    return os << c.name;
}

class MixedProgramTest : public testing::TestWithParam<ProgramCase>
{
};

const std::vector<ProgramCase> ProgramCases = {
    {"EscapeEndsIt", {}, "\033", "\n"},
    {"KeysBeforeEscapeGoToTheFramework", {}, "bz?\033", std::string("\n\033c\033[2J\033[1;1H") + Help},
    {"Help", {"help"}, "", std::string("\n") + DeviceSyntax + Help},
};

} // namespace

// Standard output byte for byte, nothing on standard error and exit status 0.
TEST_P(MixedProgramTest, WritesItsTextsAndEndsWithStatusZero)
{
    const ProgramCase& expected = GetParam();
    const Oru::Testing::ProgramRun run = Oru::Testing::RunProgram(ORU_MIXED, expected.arguments, expected.keys);
    ASSERT_TRUE(run.status.has_value()) << "the program did not end; it wrote:\n" << run.output;
    ASSERT_TRUE(WIFEXITED(*run.status)) << "status " << *run.status;
    EXPECT_EQ(0, WEXITSTATUS(*run.status));
    EXPECT_EQ(expected.output, run.output);
    EXPECT_EQ("", run.error);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, MixedProgramTest, testing::ValuesIn(ProgramCases),
                         [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });
