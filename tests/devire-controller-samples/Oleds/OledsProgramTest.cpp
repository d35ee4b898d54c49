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
    // Refused options end the program with 1 and their message.
    int status = 0;
    std::string output = "\n";
};

std::ostream& operator<<(std::ostream& os, const ProgramCase& c)
{
    return os << c.name;
}

class OledsProgramTest : public testing::TestWithParam<ProgramCase>
{
};

} // namespace

TEST_P(OledsProgramTest, EndsByItselfWithoutIconSlotsOrRefusesItsOptions)
{
    const Oru::Testing::ProgramRun run = Oru::Testing::RunProgram(ORU_OLEDS, GetParam().arguments, "");
    ASSERT_TRUE(run.status.has_value()) << "the program did not end; it wrote:\n" << run.output;
    ASSERT_TRUE(WIFEXITED(*run.status));
    EXPECT_EQ(GetParam().status, WEXITSTATUS(*run.status));
    EXPECT_EQ(GetParam().output, run.output);
    EXPECT_EQ("", run.error);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, OledsProgramTest,
                         testing::Values(ProgramCase{"NoArguments", {}},
                                         ProgramCase{"IconRange", {"first", "3", "last", "9"}},
                                         ProgramCase{"HelpIsNoOptionHere", {"help"}},
                                         ProgramCase{"DeviceListIsNoOptionHere", {"device", "bogus"}},
                                         ProgramCase{"FirstOutsideSixteenBitsIsRefused", {"first", "70000"}, 1,
                                                     "\nInvalid option first 70000\n"},
                                         ProgramCase{"NegativeLastIsRefused", {"last=-1"}, 1,
                                                     "\nInvalid option last=-1\n"}),
                         [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });
