// The showcase program run as a child process with no modules on the real USB bus: without icon slots it stops by itself; the framework's per-run options apply.
#include "support/ChildProcess.h"
#include "support/SampleTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const DeviceSyntax = Oru::Testing::SampleDeviceSyntax;
const char* const Help = Oru::Testing::SampleHelp;

// One command line with the exact standard output and exit status it must give; cases that end
// normally leave out the status and get 0.
struct ProgramCase
{
    const char* name;
    std::vector<std::string> arguments;
    std::string output;
    // Refused options end the program with 1.
    int status = 0;
};

// GoogleTest prints the parameter of a failing case through this operator; without it the struct
// would show as raw bytes.
std::ostream& operator<<(std::ostream& os, const ProgramCase& c)
{
    return os << c.name;
}

class ShowcaseProgramTest : public testing::TestWithParam<ProgramCase>
{
};

} // namespace

TEST_P(ShowcaseProgramTest, WritesItsTextsAndEndsWithItsStatus)
{
    const ProgramCase& expected = GetParam();
    const Oru::Testing::ProgramRun run = Oru::Testing::RunProgram(ORU_SHOWCASE, expected.arguments, "");
    // Both assertions leave the test on failure, so the optional is not dereferenced while empty
    // and WEXITSTATUS is read only after a normal exit, not after a signal.
    ASSERT_TRUE(run.status.has_value()) << "the program did not end; it wrote:\n" << run.output;
    ASSERT_TRUE(WIFEXITED(*run.status));
    EXPECT_EQ(expected.status, WEXITSTATUS(*run.status));
    EXPECT_EQ(expected.output, run.output);
    // Holds for refused options too: their messages are expected on standard output.
    EXPECT_EQ("", run.error);
}

// 65536 is one more than 65535, the largest unsigned 16-bit value, so that case expects the
// refusal and status 1. The case names become part of the test names, so they must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ShowcaseProgramTest,
    testing::Values(ProgramCase{"NoModuleWithIconSlots", {}, "\n"},
                    ProgramCase{"IconRangeAndDelay", {"first", "3", "last", "9", "delay", "20000"}, "\n"},
                    ProgramCase{"Help", {"first", "3", "help"}, std::string("\n") + DeviceSyntax + Help},
                    ProgramCase{"UnknownDevice", {"device", "A", "bogus"},
                                std::string("\nUnknown device bogus\n") + DeviceSyntax, 1},
                    ProgramCase{"LastOutsideSixteenBitsIsRefused", {"last", "65536"}, "\nInvalid option last 65536\n", 1}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });
