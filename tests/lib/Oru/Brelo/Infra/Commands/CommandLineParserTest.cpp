// The package tool's parser: what Parse keeps, and the exit statuses of the ends, seen from outside.
#include "Oru/Brelo/Infra/Commands/CommandLineParser.h"

#include "support/ChildProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Oru::Brelo::CommandLineParser;
using Oru::Testing::RunProgram;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

int ExitStatus(const Oru::Testing::ProgramRun& run)
{
    return run.status && WIFEXITED(*run.status) ? WEXITSTATUS(*run.status) : -1000;
}

// A failed parse that loses the words it read.
TEST(CommandLineParserTest, FailedParseKeepsThePositionalWords)
{
    CommandLineParser parser;
    parser.AddOption("known", "A flag");
    EXPECT_FALSE(parser.Parse({"brelo", "install", "--unknown", "name"}));
    EXPECT_THAT(parser.ErrorText().toStdString(), HasSubstr("unknown"));
    EXPECT_THAT(parser.PositionalArguments(), ElementsAre("install", "name"));
}

// A flag that swallows the next word, or a value option without its default.
TEST(CommandLineParserTest, FlagsTakeNoValueAndValuesHaveDefaults)
{
    CommandLineParser parser;
    parser.AddOption(QStringList{"i", "installed"}, "A flag");
    parser.AddOption("source", "A value", "URI", "file:///none");
    ASSERT_TRUE(parser.Parse({"brelo", "version", "-i", "name"}));
    EXPECT_TRUE(parser.IsSet("installed"));
    EXPECT_TRUE(parser.IsSet("i"));
    EXPECT_FALSE(parser.IsSet("source"));
    EXPECT_EQ(parser.Value("source"), "file:///none");
    EXPECT_THAT(parser.PositionalArguments(), ElementsAre("version", "name"));
    ASSERT_TRUE(parser.Parse({"brelo", "--source", "sftp://host", "x"}));
    EXPECT_EQ(parser.Value("source"), "sftp://host");
    EXPECT_FALSE(parser.IsSet("installed")) << "each parse replaces the last";
}

// Clearing the definitions that also drops the parsed words.
TEST(CommandLineParserTest, ClearingDefinitionsKeepsTheParsedWords)
{
    CommandLineParser parser;
    parser.AddPositionalArgument("command", "The command");
    ASSERT_TRUE(parser.Parse({"brelo", "update"}));
    parser.ClearPositionalArguments();
    EXPECT_THAT(parser.PositionalArguments(), ElementsAre("update"));
    ASSERT_TRUE(parser.Parse({"brelo"}));
    EXPECT_THAT(parser.PositionalArguments(), IsEmpty());
}

// The help's end with a status other than the one asked for, or on the wrong stream.
TEST(CommandLineParserTest, ShowHelpEndsTheProcessWithItsStatus)
{
    const auto plain = RunProgram(ORU_BRELO_COMMAND_PROBE, {"help"});
    EXPECT_EQ(ExitStatus(plain), 0);
    EXPECT_THAT(plain.output, HasSubstr("The probe"));
    const auto failed = RunProgram(ORU_BRELO_COMMAND_PROBE, {"help-failed"});
    EXPECT_EQ(ExitStatus(failed), 255);
    EXPECT_THAT(failed.output, HasSubstr("The probe"));
}

} // namespace
