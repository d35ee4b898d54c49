// The Qt programs' crash handler in a probe program: the earlier SIGINT disposition, the depth limit of the trace, and a signal before logging exists.
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;

class ProgramSignalHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(_folder.Path() / "config");
        std::ofstream(_folder.Path() / "config" / "probe-log.cfg")
            << "log4cplus.rootLogger=TRACE, file\n"
               "log4cplus.appender.file=log4cplus::FileAppender\n"
               "log4cplus.appender.file.File="
            << (_folder.Path() / "probe.log").string()
            << "\n"
               "log4cplus.appender.file.Append=true\n"
               "log4cplus.appender.file.layout=log4cplus::PatternLayout\n"
               "log4cplus.appender.file.layout.ConversionPattern=%m%n\n";
    }

    Oru::Testing::ProgramRun Run(std::vector<std::string> words) const
    {
        words.push_back(_folder.Path().string());
        return Oru::Testing::RunProgram(ORU_PROGRAM_SIGNAL_PROBE, words);
    }

    std::string Log() const
    {
        const fs::path log = _folder.Path() / "probe.log";
        return fs::exists(log) ? Oru::Testing::ReadFile(log) : std::string();
    }

    static bool DiedBy(const Oru::Testing::ProgramRun& run, int signal)
    {
        return run.status && WIFSIGNALED(*run.status) && WTERMSIG(*run.status) == signal;
    }

    static bool Exited(const Oru::Testing::ProgramRun& run)
    {
        return run.status && WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 0;
    }

private:
    Oru::Testing::TemporaryFolder _folder{"program-signal"};
};

// SIGINT after an earlier handler function: that function gets 2, the process goes on,
// "Call default handler" reaches the log before the shutdown, and no trace is written.
TEST_F(ProgramSignalHandlerTest, AnEarlierSigintHandlerIsCalledAndTheProcessGoesOn)
{
    const auto run = Run({"previous"});
    EXPECT_TRUE(Exited(run)) << run.error;
    EXPECT_EQ(run.output, "PREVIOUS 2\nSURVIVED\n");
    EXPECT_EQ(Log(), "Signal received: SIGINT \nCall default handler\n");
}

// An ignored SIGINT is never called as a function: the process goes on without the line.
TEST_F(ProgramSignalHandlerTest, AnIgnoredSigintCallsNothingAndTheProcessGoesOn)
{
    const auto run = Run({"ignored"});
    EXPECT_TRUE(Exited(run)) << run.error;
    EXPECT_EQ(run.output, "SURVIVED\n");
    EXPECT_EQ(Log(), "Signal received: SIGINT \n");
}

TEST_F(ProgramSignalHandlerTest, ADefaultSigintEndsTheProcessByTheSignalWithoutATrace)
{
    const auto run = Run({"default"});
    EXPECT_TRUE(DiedBy(run, SIGINT));
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(Log(), "Signal received: SIGINT \n");
}

// The capture keeps the 1000 innermost frames of a deeper stack, one line each, and the
// restart of the logging follows the trace.
TEST_F(ProgramSignalHandlerTest, ADeepStackGivesTheThousandInnermostFrames)
{
    const auto run = Run({"deep", "1500"});
    EXPECT_TRUE(DiedBy(run, SIGTERM));
    const std::string log = Log();
    const std::string head = "Signal received: SIGTERM \nStack trace: \n";
    ASSERT_EQ(log.compare(0, head.size(), head), 0) << log.substr(0, 200);
    const std::string tail = "Devire : Logs flushed and restarted\n";
    ASSERT_GE(log.size(), head.size() + tail.size());
    ASSERT_EQ(log.compare(log.size() - tail.size(), tail.size(), tail), 0);
    // Every frame's line ends with a line end, and the layout adds its own after the message.
    const std::string trace = log.substr(head.size(), log.size() - head.size() - tail.size());
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace.substr(trace.size() - 2), "\n\n");
    const auto lines = Oru::Testing::Lines(trace.substr(0, trace.size() - 1));
    ASSERT_EQ(lines.size(), 1000u);
    // The innermost frames, last, are the handler's own (under AddressSanitizer the last is
    // its interceptor of backtrace); the outermost are the recursion's.
    EXPECT_THAT(std::vector<std::string>(lines.end() - 2, lines.end()), Contains(HasSubstr("SignalHandler")));
    EXPECT_THAT(lines.front(), HasSubstr("RaiseNested"));
}

// Handlers on several threads at once share the frame buffer one at a time: every signal
// reaches the earlier handler and the process goes on.
TEST_F(ProgramSignalHandlerTest, SignalsOnSeveralThreadsAtOnceAllReachTheEarlierHandler)
{
    const auto run = Run({"concurrent", "4"});
    EXPECT_TRUE(Exited(run)) << run.error;
    EXPECT_EQ(run.output, "CALLED 80\nSURVIVED\n");
    EXPECT_THAT(Log(), ::testing::StartsWith("Signal received: SIGINT \nCall default handler\n"));
}

// Before logging exists the messages are skipped, but the signal still ends the process
// and the restart of the logging still reads the program's file.
TEST_F(ProgramSignalHandlerTest, ASignalBeforeLoggingStillEndsTheProcessByIt)
{
    const auto run = Run({"unconfigured"});
    EXPECT_TRUE(DiedBy(run, SIGTERM));
    EXPECT_EQ(run.output, "");
    EXPECT_THAT(Log(), Not(HasSubstr("Signal received")));
    EXPECT_THAT(Log(), HasSubstr("Devire : Logs flushed and restarted"));
}

} // namespace
