// The oleds program run as a child process with no modules on the real USB bus: without icon slots it stops by itself, and the framework's per-run options mean nothing to it.
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ProgramCase
{
    const char* name;
    std::vector<std::string> arguments;
};

std::ostream& operator<<(std::ostream& os, const ProgramCase& c)
{
    return os << c.name;
}

class OledsProgramTest : public testing::TestWithParam<ProgramCase>
{
};

} // namespace

TEST_P(OledsProgramTest, EndsByItselfWithoutIconSlots)
{
    const Oru::Testing::ProgramRun run = Oru::Testing::RunProgram(ORU_OLEDS, GetParam().arguments, "");
    ASSERT_TRUE(run.status.has_value()) << "the program did not end; it wrote:\n" << run.output;
    ASSERT_TRUE(WIFEXITED(*run.status));
    EXPECT_EQ(0, WEXITSTATUS(*run.status));
    EXPECT_EQ("\n", run.output);
    EXPECT_EQ("", run.error);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, OledsProgramTest,
                         testing::Values(ProgramCase{"NoArguments", {}},
                                         ProgramCase{"IconRange", {"first", "3", "last", "9"}},
                                         ProgramCase{"HelpIsNoOptionHere", {"help"}},
                                         ProgramCase{"DeviceListIsNoOptionHere", {"device", "bogus"}}),
                         [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });
