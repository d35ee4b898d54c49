// A test command run through the command base and the real parser as a program: statuses and output.
#include "support/ChildProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using Oru::Testing::RunProgram;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

int ExitStatus(const Oru::Testing::ProgramRun& run)
{
    return run.status && WIFEXITED(*run.status) ? WEXITSTATUS(*run.status) : -1000;
}

// An undeclared option that passes, or an error on standard output.
TEST(CommandProbeTest, UndeclaredOptionEndsWithStatusOne)
{
    const auto run = RunProgram(ORU_BRELO_COMMAND_PROBE, {"test", "--bogus", "x"});
    EXPECT_EQ(ExitStatus(run), 1);
    EXPECT_THAT(run.error, HasSubstr("bogus"));
    EXPECT_THAT(run.output, Not(HasSubstr("executed")));
}

// A refused command line that executes, or ends without the help.
TEST(CommandProbeTest, RefusedCommandLineShowsTheHelpAndEndsWith255)
{
    const auto run = RunProgram(ORU_BRELO_COMMAND_PROBE, {"test"});
    EXPECT_EQ(ExitStatus(run), 255);
    EXPECT_THAT(run.error, HasSubstr("You need to specify the item"));
    EXPECT_THAT(run.output, HasSubstr("A test command"));
    EXPECT_THAT(run.output, Not(HasSubstr("executed")));
}

// The command's help without the command word first, or without its own options.
TEST(CommandProbeTest, HelpAfterTheCommandWordListsTheCommandFirst)
{
    const auto run = RunProgram(ORU_BRELO_COMMAND_PROBE, {"test", "--help"});
    EXPECT_EQ(ExitStatus(run), 0);
    const auto arguments = run.output.find("Arguments:");
    ASSERT_NE(arguments, std::string::npos) << run.output;
    const auto command = run.output.find("test", arguments);
    const auto item = run.output.find("item", arguments);
    ASSERT_NE(command, std::string::npos);
    EXPECT_LT(command, item);
    EXPECT_LT(command, run.output.find("A test command", arguments));
    EXPECT_THAT(run.output, Not(HasSubstr("The command to run")));
    EXPECT_THAT(run.output, HasSubstr("--flag"));
    EXPECT_THAT(run.output, HasSubstr("--help"));
}

// A usable command line that never reaches the command's work.
TEST(CommandProbeTest, UsableCommandLineExecutesAndPasses)
{
    const auto run = RunProgram(ORU_BRELO_COMMAND_PROBE, {"test", "-f", "thing"});
    EXPECT_EQ(ExitStatus(run), 0);
    EXPECT_EQ(run.output, "executed thing\n");
    EXPECT_THAT(run.error, IsEmpty());
}

} // namespace
