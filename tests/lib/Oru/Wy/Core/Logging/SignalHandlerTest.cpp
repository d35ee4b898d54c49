// The crash handler end to end: a probe program installs it and dies of a signal
// in a child process; its report, crash file, callback and death are checked here.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/SignalHandler.h"
#include "Oru/Wy/Core/Logging/SignalInfo.h"
#include "Oru/Wy/Core/System/Deadline.h"

#include <gmock/gmock.h>
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using namespace Oru::Wy::Core;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using Oru::Testing::Lines;
using Oru::Testing::ReadFile;

namespace {

namespace fs = std::filesystem;

struct ProbeRun
{
    int status = 0;
    bool stopped = false;
    std::string out;
    std::string err;
};

// The lines that start with `prefix`, without it.
std::vector<std::string> Tagged(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> result;
    for (const auto& line : Lines(text))
        if (line.compare(0, prefix.size(), prefix) == 0)
            result.push_back(line.substr(prefix.size()));
    return result;
}

bool IsHex(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The platform's backtrace_symbols format, "module(symbol+0xoffset)[0xaddress]",
// with or without module and symbol.
bool IsBacktraceLine(const std::string& line)
{
    const size_t open = line.rfind("[0x");
    if (open == std::string::npos || line.back() != ']' || !IsHex(line.substr(open + 3, line.size() - open - 4)))
        return false;
    const std::string head = line.substr(0, open);
    if (head.empty())
        return true;
    const size_t paren = head.find('(');
    const size_t close = head.rfind(')');
    return paren != std::string::npos && close != std::string::npos && paren < close &&
           head.find_first_not_of(' ', close + 1) == std::string::npos;
}

// "ERROR: ... at " followed by %p's text and a full stop.
bool EndsWithPointer(const std::string& line, const std::string& head)
{
    if (line.compare(0, head.size(), head) != 0 || line.back() != '.')
        return false;
    const std::string pointer = line.substr(head.size(), line.size() - head.size() - 1);
    return pointer == "(nil)" || (pointer.compare(0, 2, "0x") == 0 && IsHex(pointer.substr(2)));
}

class SignalHandlerTest : public ::testing::Test
{
protected:
    std::string PathOf(const char* name) const { return (_dir / name).string(); }

    // Runs the probe with `arguments` and waits for it to end; `onStop` runs each
    // time the probe stops. A probe that neither ends nor stops within 30 s is killed.
    ProbeRun Run(const std::vector<std::string>& arguments, const std::function<void(pid_t)>& onStop = {})
    {
        std::vector<std::string> texts{ORU_CRASH_PROBE};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);

        // Sanitizers must leave the crash signals to the handler under test.
        std::vector<std::string> environment;
        std::string asan = "ASAN_OPTIONS=";
        std::string tsan = "TSAN_OPTIONS=";
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (std::strncmp(*entry, "ASAN_OPTIONS=", 13) == 0)
                asan = std::string(*entry) + ":";
            else if (std::strncmp(*entry, "TSAN_OPTIONS=", 13) == 0)
                tsan = std::string(*entry) + ":";
            else
                environment.emplace_back(*entry);
        }
        environment.push_back(asan + "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0");
        // The crash report is written from the handler by design, the process ending after it:
        // ThreadSanitizer would end it first for the handler's unsafe calls.
        environment.push_back(tsan + "report_signal_unsafe=0");
        std::vector<char*> envp;
        for (auto& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        const std::string outPath = PathOf("stdout");
        const std::string errPath = PathOf("stderr");
        const pid_t pid = fork();
        if (pid == 0) {
            // Only async-signal-safe calls between fork and exec. A process group
            // of its own keeps job-control stops working, and no core file is left.
            setpgid(0, 0);
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0)
                _exit(126);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            if (chdir(_dir.c_str()) != 0)
                _exit(125);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        ProbeRun run;
        EXPECT_GT(pid, 0);
        if (pid <= 0)
            return run;

        const auto deadline = DeadlineAfter(std::chrono::seconds(30));
        for (;;) {
            int status = 0;
            const pid_t done = waitpid(pid, &status, WNOHANG | WUNTRACED);
            if (done == pid && WIFSTOPPED(status)) {
                run.stopped = true;
                if (onStop)
                    onStop(pid);
                continue;
            }
            if (done == pid) {
                run.status = status;
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "the probe hung";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        run.out = ReadFile(outPath);
        run.err = ReadFile(errPath);
        return run;
    }

    // The backtrace lines and then exactly `errorLine` as the last line.
    static void ExpectReport(const std::string& text, const std::string& errorLine)
    {
        ASSERT_FALSE(text.empty());
        EXPECT_EQ('\n', text.back());
        const auto lines = Lines(text);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_LE(lines.size() - 1, 30u);
        EXPECT_EQ(errorLine, lines.back());
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            EXPECT_TRUE(IsBacktraceLine(lines[i])) << lines[i];
    }

    static void ExpectDiedOf(const ProbeRun& run, int sig)
    {
        ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status << "\n" << run.out << run.err;
        EXPECT_EQ(sig, WTERMSIG(run.status));
        EXPECT_THAT(run.out, ::testing::Not(HasSubstr("SURVIVED")));
    }

    // The log records the probe's callback printed: "level|file|line|text".
    static void ExpectLoggedReport(const std::string& out, const std::string& received)
    {
        const auto records = Tagged(out, "LOG ");
        ASSERT_GE(records.size(), 3u) << out;
        EXPECT_THAT(records[0], StartsWith("50|"));
        EXPECT_THAT(records[0], HasSubstr("SignalInfo.cpp|"));
        EXPECT_THAT(records[0], ::testing::EndsWith("|" + received));
        EXPECT_THAT(records[1], StartsWith("50|"));
        EXPECT_THAT(records[1], ::testing::EndsWith("|Stack trace:"));
        // Frames carry no source and indent by two more blanks each.
        for (size_t i = 2; i < records.size(); ++i) {
            EXPECT_THAT(records[i], StartsWith("50||0|" + std::string(2 * (i - 2), ' ') + "0x")) << records[i];
        }
    }

    Oru::Testing::TemporaryFolder _folder{"oru-crash"};
    const fs::path _dir = _folder.Path();
};

const char* const SegvReceived = "Received signal 11 SIGSEGV Segmentation fault at address 0x10";

} // namespace

// A real fault: the report on standard error and in the file, the log, the
// callback, and death by the same signal.
TEST_F(SignalHandlerTest, SegmentationFaultIsReportedEverywhereThenKills)
{
    const std::string crashFile = PathOf("crash.txt");
    const ProbeRun run = Run({"segv", crashFile});

    ExpectDiedOf(run, SIGSEGV);
    ExpectReport(run.err, "ERROR: code 0, signal 11 (SIGSEGV, Segmentation fault) at 0x10.");
    // The file's error line has no blank before the address.
    ExpectReport(ReadFile(crashFile), "ERROR: code 0, signal 11 (SIGSEGV, Segmentation fault) at0x10.");
    ExpectLoggedReport(run.out, SegvReceived);
    // The callback runs after the log records and exactly once.
    EXPECT_THAT(Tagged(run.out, "CALLBACK "), ElementsAre("report 11 SIGSEGV"));
    EXPECT_THAT(Lines(run.out).back(), StartsWith("CALLBACK"));
}

// A crash file that cannot be opened is skipped; the rest of the report goes on.
TEST_F(SignalHandlerTest, UnwritableCrashFileIsIgnored)
{
    const ProbeRun run = Run({"segv", PathOf("missing/folder/crash.txt")});
    ExpectDiedOf(run, SIGSEGV);
    ExpectReport(run.err, "ERROR: code 0, signal 11 (SIGSEGV, Segmentation fault) at 0x10.");
    EXPECT_THAT(Tagged(run.out, "CALLBACK "), ElementsAre("report 11 SIGSEGV"));
}

// Without file, logger and callback only standard error gets the report.
TEST_F(SignalHandlerTest, BareHandlerReportsOnStandardErrorOnly)
{
    const ProbeRun run = Run({"quiet", std::to_string(SIGINT)});
    ExpectDiedOf(run, SIGINT);
    const auto lines = Lines(run.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(EndsWithPointer(lines.back(), "ERROR: code 0, signal 2 (SIGINT, Interrupt) at ")) << lines.back();
    // No logger and no callback: nothing on standard output.
    EXPECT_EQ("", run.out);
}

// An uncaught exception logs from the terminate handler and aborts into the report.
TEST_F(SignalHandlerTest, UncaughtExceptionReportsAbort)
{
    const std::string crashFile = PathOf("crash.txt");
    const ProbeRun run = Run({"terminate", crashFile});

    ExpectDiedOf(run, SIGABRT);
    const auto records = Tagged(run.out, "LOG ");
    ASSERT_FALSE(records.empty());
    EXPECT_THAT(records[0], StartsWith("50|"));
    EXPECT_THAT(records[0], HasSubstr("SignalHandler.cpp|"));
    EXPECT_THAT(records[0], ::testing::EndsWith("|TerminateHandler called"));
    ASSERT_GE(records.size(), 2u);
    EXPECT_THAT(records[1], HasSubstr("|Received signal 6 SIGABRT Aborted"));
    EXPECT_THAT(Lines(run.err).back(), StartsWith("ERROR: code 0, signal 6 (SIGABRT, Aborted) at "));
    EXPECT_THAT(Lines(ReadFile(crashFile)).back(), StartsWith("ERROR: code 0, signal 6 (SIGABRT, Aborted) at"));
    EXPECT_THAT(Tagged(run.out, "CALLBACK "), ElementsAre("report 6 SIGABRT"));
}

// A second Initialize replaces callback, file and logger.
TEST_F(SignalHandlerTest, SecondInitializeReplacesEverything)
{
    const std::string newFile = PathOf("new.txt");
    const std::string oldFile = PathOf("old.txt");
    const ProbeRun run = Run({"reinit", newFile, oldFile});

    ExpectDiedOf(run, SIGTERM);
    EXPECT_THAT(Tagged(run.out, "CALLBACK "), ElementsAre("second 15 SIGTERM"));
    EXPECT_FALSE(fs::exists(oldFile));
    EXPECT_THAT(Lines(ReadFile(newFile)).back(), StartsWith("ERROR: code 0, signal 15 (SIGTERM, Terminated) at"));
    EXPECT_THAT(Tagged(run.out, "LOG ").front(), HasSubstr("|Received signal 15 SIGTERM Terminated"));
}

// A callback that throws must not keep the signal from ending the process.
TEST_F(SignalHandlerTest, ThrowingCallbackStillEndsProcess)
{
    const ProbeRun run = Run({"throwing", PathOf("crash.txt")});
    ExpectDiedOf(run, SIGTERM);
    EXPECT_THAT(Tagged(run.out, "CALLBACK "), ElementsAre("throwing"));
    // Exactly one report: the exception did not escape into a terminate and abort.
    EXPECT_EQ(1u, Tagged(run.err, "ERROR: ").size()) << run.err;
}

// A signal raised while a report runs ends the process at once: one report, one callback.
TEST_F(SignalHandlerTest, SignalDuringReportGoesStraightToDefaultAction)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer defers a signal raised inside a signal handler until the handler returns";
#endif
    const ProbeRun run = Run({"nested", PathOf("crash.txt")});
    ExpectDiedOf(run, SIGINT);
    EXPECT_THAT(Tagged(run.out, "CALLBACK "), ElementsAre("nested"));
    EXPECT_EQ(1u, Tagged(run.err, "ERROR: ").size()) << run.err;
}

// The unexpected-exception handler warns and throws its own BaseException.
TEST_F(SignalHandlerTest, UnexpectedHandlerLogsAndThrows)
{
    const ProbeRun run = Run({"unexpected"});
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(0, WEXITSTATUS(run.status));
    const auto records = Tagged(run.out, "LOG ");
    ASSERT_EQ(1u, records.size()) << run.out;
    EXPECT_THAT(records[0], StartsWith("40|"));
    EXPECT_THAT(records[0], ::testing::EndsWith("|UnExpectedHandler called"));
    const auto caught = Tagged(run.out, "CAUGHT ");
    ASSERT_EQ(1u, caught.size());
    EXPECT_THAT(caught[0], StartsWith("UnExpectedHandler called|"));
    EXPECT_THAT(caught[0], ::testing::EndsWith("SignalHandler.cpp"));
    EXPECT_EQ("", run.err);
}

// An overlong crash-file path is refused before anything is stored or installed.
TEST(SignalHandlerInitialize, OverlongFilePathRefused)
{
    const std::string path(SignalHandler::MaxFilePath, 'x');
    EXPECT_THROW(SignalHandler::Initialize({}, path, nullptr), Exception::PreCondition);
    struct sigaction current;
    ASSERT_EQ(0, sigaction(SIGSEGV, nullptr, &current));
    EXPECT_NE(reinterpret_cast<void*>(&SignalHandler::Action), reinterpret_cast<void*>(current.sa_sigaction));
}

// A stop signal is reported, stops the process, and the program resumes after
// it; a later fatal signal is still reported and kills.
TEST_F(SignalHandlerTest, StopSignalStopsThenProgramResumes)
{
    const std::string crashFile = PathOf("crash.txt");
    const ProbeRun run = Run({"stop", crashFile}, [](pid_t pid) { kill(pid, SIGCONT); });

    EXPECT_TRUE(run.stopped);
    ExpectDiedOf(run, SIGTERM);
    EXPECT_THAT(Tagged(run.out, "CALLBACK "), ElementsAre("report 20 SIGTSTP", "report 15 SIGTERM"));
    EXPECT_THAT(run.out, HasSubstr("RESUMED"));
    const auto errors = Tagged(run.err, "ERROR: ");
    ASSERT_EQ(2u, errors.size()) << run.err;
    EXPECT_THAT(errors[0], StartsWith("code 0, signal 20 (SIGTSTP, Stopped) at "));
    EXPECT_THAT(errors[1], StartsWith("code 0, signal 15 (SIGTERM, Terminated) at "));
    // The file holds the later report only.
    EXPECT_THAT(Tagged(ReadFile(crashFile), "ERROR: "),
                ElementsAre(StartsWith("code 0, signal 15 (SIGTERM, Terminated) at")));
}

namespace {

struct RaisedSignal
{
    int sig;
    const char* description;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RaisedSignal& c, std::ostream* os)
{
    *os << SignalInfo::Name(c.sig);
}

class RaisedSignalTest : public SignalHandlerTest, public ::testing::WithParamInterface<RaisedSignal>
{
};

} // namespace

// Every handled signal that ends a process gets the full report and then its default action.
TEST_P(RaisedSignalTest, ReportedThenDefaultActionEndsProcess)
{
    const RaisedSignal& param = GetParam();
    const std::string crashFile = PathOf("crash.txt");
    const ProbeRun run = Run({"raise", std::to_string(param.sig), crashFile});

    ExpectDiedOf(run, param.sig);
    const std::string head = "ERROR: code 0, signal " + std::to_string(param.sig) + " (" +
                             SignalInfo::Name(param.sig) + ", " + param.description + ") at";
    const auto errLines = Lines(run.err);
    ASSERT_FALSE(errLines.empty());
    EXPECT_THAT(errLines.back(), StartsWith(head + " "));
    EXPECT_TRUE(IsBacktraceLine(errLines.front())) << errLines.front();
    const auto fileLines = Lines(ReadFile(crashFile));
    ASSERT_FALSE(fileLines.empty());
    EXPECT_THAT(fileLines.back(), StartsWith(head));
    EXPECT_THAT(fileLines.back(), ::testing::Not(StartsWith(head + " ")));

    const auto records = Tagged(run.out, "LOG ");
    ASSERT_FALSE(records.empty());
    EXPECT_THAT(records[0], HasSubstr("|Received signal " + std::to_string(param.sig) + " " +
                                      SignalInfo::Name(param.sig) + " " + param.description));
    EXPECT_THAT(Tagged(run.out, "CALLBACK "),
                ElementsAre("report " + std::to_string(param.sig) + " " + SignalInfo::Name(param.sig)));
}

INSTANTIATE_TEST_SUITE_P(HandledSignals, RaisedSignalTest,
                         ::testing::Values(RaisedSignal{SIGHUP, "Hangup"}, RaisedSignal{SIGINT, "Interrupt"},
                                           RaisedSignal{SIGQUIT, "Quit"},
                                           RaisedSignal{SIGILL, "Illegal instruction"},
                                           RaisedSignal{SIGABRT, "Aborted"}, RaisedSignal{SIGBUS, "Bus error"},
                                           RaisedSignal{SIGFPE, "Floating point exception"},
                                           RaisedSignal{SIGSEGV, "Segmentation fault"},
                                           RaisedSignal{SIGPIPE, "Broken pipe"},
                                           RaisedSignal{SIGALRM, "Alarm clock"},
                                           RaisedSignal{SIGTERM, "Terminated"},
                                           RaisedSignal{SIGPWR, "Power failure"},
                                           RaisedSignal{SIGSYS, "Bad system call"}),
                         [](const ::testing::TestParamInfo<RaisedSignal>& info) {
                             return std::string(SignalInfo::Name(info.param.sig));
                         });

// A signal outside the handled set gets no report at all.
TEST_F(SignalHandlerTest, UnhandledSignalGetsNoReport)
{
    const ProbeRun run = Run({"raise", std::to_string(SIGUSR1), PathOf("crash.txt")});
    ExpectDiedOf(run, SIGUSR1);
    EXPECT_EQ("", run.err);
    EXPECT_EQ("", run.out);
    EXPECT_FALSE(fs::exists(PathOf("crash.txt")));
}
