// Signal names and descriptions, the error line, the crash file and the log record.
#include "Oru/Wy/Core/Logging/SignalInfo.h"

#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"
#include "support/RecordingLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Oru::Wy::Core;
using Oru::Testing::RecordingLogger;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using Oru::Testing::Lines;
using Oru::Testing::ReadFile;

namespace {

namespace fs = std::filesystem;

// Checks how SignalInfo turns a signal number or a siginfo_t into text: its name and description,
// the line for a stream, the records for a logger and the report saved to a descriptor or path.
// MakeInfo builds the structure, a SignalInfo is made from its address, and the output is compared
// after being captured in a string stream, a recording logger, a file or a pipe. The expected
// numbers are those of Linux, such as 7 for SIGBUS. Stack frames vary between runs, so only their
// count and shape are checked, while the other text must match exactly.
siginfo_t MakeInfo(int sig, int error, uintptr_t address)
{
    siginfo_t info;
    // Zeroing first gives si_code and the other members not set below a known value; without it
    // they would hold whatever was on the stack.
    std::memset(&info, 0, sizeof info);
    info.si_signo = sig;
    info.si_errno = error;
    // The address is only printed, not read through, so small made-up values such as 0x10 will do.
    // Zero gives the null pointer, which Log leaves out and Save prints as (nil).
    info.si_addr = reinterpret_cast<void*>(address);
    return info;
}

// GoogleTest builds a new fixture object for each test, so reports such as crash.txt from two
// tests do not meet in one folder.
class SignalInfoFileTest : public ::testing::Test
{
protected:
    // Must stay declared before _dir: members are initialised in order of declaration, and _dir
    // asks this one for its path.
    Oru::Testing::TemporaryFolder _folder{"oru-signal"};
    const fs::path _dir = _folder.Path();
};

} // namespace

TEST(SignalInfoName, EveryNumberOfTheTable)
{
    // The position is the signal number, so the order matters: index 11 is SIGSEGV. Index 0 is no
    // signal and has the empty name.
    const char* const expected[] = {
        "",        "SIGHUP",  "SIGINT",    "SIGQUIT", "SIGILL",   "SIGTRAP", "SIGABRT", "SIGBUS",
        "SIGFPE",  "SIGKILL", "SIGUSR1",   "SIGSEGV", "SIGUSR2",  "SIGPIPE", "SIGALRM", "SIGTERM",
        "SIGSTKFLT", "SIGCHLD", "SIGCONT", "SIGSTOP", "SIGTSTP",  "SIGTTIN", "SIGTTOU", "SIGURG",
        "SIGXCPU", "SIGXFSZ", "SIGVTALRM", "SIGPROF", "SIGWINCH", "SIGIO",   "SIGPWR",  "SIGSYS",
    };
    for (int sig = 0; sig < 32; ++sig)
        EXPECT_STREQ(expected[sig], SignalInfo::Name(sig)) << sig;
}

// Numbers outside the table must not index past it.
TEST(SignalInfoName, OutsideTheTableIsEmpty)
{
    // 32 is the first number past the table and -1 the first below it, so a check of the upper
    // bound alone would not pass.
    for (const int sig : {32, 33, 64, -1, -1000, 1 << 30})
        EXPECT_STREQ("", SignalInfo::Name(sig)) << sig;
}

// The handler-safe description must read exactly as strsignal does untranslated.
TEST(SignalInfoDescription, MatchesStrsignalInTheCLocale)
{
    // A null locale only queries. The result is copied because the next setlocale call may
    // overwrite the string it points to.
    const std::string saved = std::setlocale(LC_MESSAGES, nullptr);
    std::setlocale(LC_MESSAGES, "C");
    // The range runs past both ends, taking in negative numbers, zero, the named signals, the
    // real-time signals and numbers above 64.
    for (int sig = -2; sig <= 70; ++sig) {
        char buffer[128];
        EXPECT_STREQ(strsignal(sig), SignalInfo::Description(sig, buffer, sizeof buffer)) << sig;
    }
    // The locale belongs to the whole process, so it is put back for later tests. The loop uses
    // EXPECT, which carries on after a mismatch and so reaches this line.
    std::setlocale(LC_MESSAGES, saved.c_str());
}

// A small buffer truncates instead of overflowing.
TEST(SignalInfoDescription, SmallBufferIsTruncated)
{
    // Five bytes hold four characters and the terminating zero, so "Segmentation fault" becomes
    // "Segm". The eight bytes below hold the seven letters of "Unknown".
    char buffer[5];
    EXPECT_STREQ("Segm", SignalInfo::Description(SIGSEGV, buffer, sizeof buffer));
    char tiny[8];
    EXPECT_STREQ("Unknown", SignalInfo::Description(1000, tiny, sizeof tiny));
}

TEST(SignalInfoLog, ReceivedLineWithAddressAndErrorCode)
{
    const siginfo_t info = MakeInfo(SIGSEGV, 5, 0x10);
    std::ostringstream stream;
    // The caller's number format must not reach the numbers.
    stream << std::hex << std::uppercase;
    SignalInfo(&info).Log(stream);
    // Had the hexadecimal format reached the signal number, 11 would read B here.
    EXPECT_EQ("Received signal 11 SIGSEGV Segmentation fault at address 0x10 error code:5", stream.str());
}

TEST(SignalInfoLog, NoAddressNoErrorCode)
{
    const siginfo_t info = MakeInfo(SIGTERM, 0, 0);
    std::ostringstream stream;
    SignalInfo(&info).Log(stream);
    EXPECT_EQ("Received signal 15 SIGTERM Terminated", stream.str());
}

// An unnamed number keeps its blanks around the empty name.
TEST(SignalInfoLog, UnnamedSignal)
{
    const siginfo_t info = MakeInfo(40, 0, 0);
    std::ostringstream stream;
    SignalInfo(&info).Log(stream);
    char buffer[128];
    // The wording comes from Description itself, so this test fixes only the layout; the wording
    // is compared with strsignal above.
    EXPECT_EQ(std::string("Received signal 40  ") + SignalInfo::Description(40, buffer, sizeof buffer),
              stream.str());
}

TEST(SignalInfoLog, LoggerGetsRecordThenStack)
{
    const siginfo_t info = MakeInfo(SIGBUS, 0, 0x20);
    RecordingLogger logger;
    SignalInfo(&info).Log(&logger);

    const auto records = logger.Records();
    // At least the signal line, the stack header and one frame. ASSERT ends the test here, before
    // the indexing below could run past the end.
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(oru::logging::ILogger::Error, records[0].level);
    EXPECT_EQ("Received signal 7 SIGBUS Bus error at address 0x20", records[0].message);
    EXPECT_THAT(records[0].file, EndsWith("SignalInfo.cpp"));
    EXPECT_GT(records[0].line, 0u);
    EXPECT_EQ("Stack trace:", records[1].message);
    EXPECT_EQ(oru::logging::ILogger::Error, records[1].level);
    // Frames begin at record 2 and each is two blanks deeper than the one before: record 2 has
    // none, record 3 two, record 4 four.
    for (size_t i = 2; i < records.size(); ++i) {
        EXPECT_EQ(oru::logging::ILogger::Error, records[i].level);
        EXPECT_EQ("", records[i].file);
        EXPECT_EQ(0u, records[i].line);
        EXPECT_THAT(records[i].message, StartsWith(std::string(2 * (i - 2), ' ') + "0x"));
    }
}

TEST(SignalInfoLog, NullLoggerIsSkipped)
{
    const siginfo_t info = MakeInfo(SIGBUS, 0, 0x20);
    // StackInfo::Log refuses a null logger with an exception, so the null has to be caught before
    // the stack is logged.
    EXPECT_NO_THROW(SignalInfo(&info).Log(static_cast<ILogger*>(nullptr)));
}

// A file descriptor other than 2 gets "at" directly followed by the address.
TEST_F(SignalInfoFileTest, SaveToDescriptorWritesBacktraceThenErrorLine)
{
    const fs::path path = _dir / "report.txt";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const siginfo_t info = MakeInfo(SIGSEGV, 0, 0x10);
    EXPECT_EQ(0, SignalInfo(&info).Save(fd));
    // Save leaves the descriptor open, so closing it is up to the caller. The next test relies on
    // this to write two reports through one descriptor.
    close(fd);

    const std::string text = ReadFile(path);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ('\n', text.back());
    const auto lines = Lines(text);
    ASSERT_GE(lines.size(), 2u);
    // Room for 30 backtrace lines and the error line.
    EXPECT_LE(lines.size(), 31u);
    EXPECT_EQ("ERROR: code 0, signal 11 (SIGSEGV, Segmentation fault) at0x10.", lines.back());
    EXPECT_THAT(lines.front(), EndsWith("]"));
}

// Descriptor 2 gets " at " and the address; a null address prints as printf's %p does.
TEST_F(SignalInfoFileTest, SaveToStandardErrorHasBlankBeforeAddress)
{
    const fs::path path = _dir / "stderr.txt";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const int saved = dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    dup2(fd, STDERR_FILENO);
    const siginfo_t withAddress = MakeInfo(SIGFPE, 3, 0xdeadbeef);
    const siginfo_t withoutAddress = MakeInfo(SIGTERM, 0, 0);
    const int first = SignalInfo(&withAddress).Save(STDERR_FILENO);
    const int second = SignalInfo(&withoutAddress).Save(STDERR_FILENO);
    // Standard error is put back before the results are checked, so that no failing check can
    // leave the process writing into the temporary file.
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(fd);

    EXPECT_EQ(0, first);
    EXPECT_EQ(0, second);
    std::vector<std::string> errors;
    // The backtrace lines in front of each error line vary, so only the error lines are kept.
    // Searching backwards from position 0 tests for a prefix.
    for (const auto& line : Lines(ReadFile(path)))
        if (line.rfind("ERROR: ", 0) == 0)
            errors.push_back(line);
    EXPECT_THAT(errors, ::testing::ElementsAre("ERROR: code 3, signal 8 (SIGFPE, Floating point exception) at 0xdeadbeef.",
                                               "ERROR: code 0, signal 15 (SIGTERM, Terminated) at (nil)."));
}

// fsync fails on a pipe; Save reports that and still writes the text.
TEST_F(SignalInfoFileTest, SaveToPipeReturnsFsyncFailure)
{
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    const siginfo_t info = MakeInfo(SIGHUP, 0, 0);
    EXPECT_EQ(-1, SignalInfo(&info).Save(fds[1]));
    // The write end must be closed before reading: while it is open, read would wait for more data
    // instead of returning 0, and the loop would not end.
    close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    EXPECT_THAT(text, EndsWith("ERROR: code 0, signal 1 (SIGHUP, Hangup) at(nil).\n"));
}

TEST_F(SignalInfoFileTest, SaveToPathCreatesFile)
{
    const fs::path path = _dir / "crash.txt";
    const siginfo_t info = MakeInfo(SIGABRT, 0, 0x40);
    SignalInfo(&info).Save(path.string());
    EXPECT_EQ("ERROR: code 0, signal 6 (SIGABRT, Aborted) at0x40.", Lines(ReadFile(path)).back());
}

// A longer earlier report must leave no tail behind the new one.
TEST_F(SignalInfoFileTest, SaveToPathReplacesEarlierReport)
{
    const fs::path path = _dir / "crash.txt";
    {
        std::ofstream old(path);
        for (int i = 0; i < 500; ++i)
            old << "stale line of an earlier report\n";
    }
    const siginfo_t info = MakeInfo(SIGABRT, 0, 0x40);
    SignalInfo(&info).Save(path.string());
    const std::string text = ReadFile(path);
    EXPECT_THAT(text, ::testing::Not(HasSubstr("stale")));
    EXPECT_THAT(text, EndsWith("ERROR: code 0, signal 6 (SIGABRT, Aborted) at0x40.\n"));
}

// The path is a view: only its own characters count, not what follows them.
TEST_F(SignalInfoFileTest, SaveToPathUsesOnlyTheViewedCharacters)
{
    const std::string both = (_dir / "crash.txt").string() + "-not-this";
    // The suffix "-not-this" has nine characters, so the view stops after "crash.txt" with no
    // terminating zero there. Passing its data straight to open would create the longer name.
    const std::string_view path(both.data(), both.size() - 9);
    const siginfo_t info = MakeInfo(SIGABRT, 0, 0x40);
    SignalInfo(&info).Save(path);
    EXPECT_TRUE(fs::exists(_dir / "crash.txt"));
    EXPECT_FALSE(fs::exists(both));
}

// An empty path, a missing folder or an overlong path is skipped without failing.
TEST_F(SignalInfoFileTest, SaveToUnusablePathIsIgnored)
{
    const siginfo_t info = MakeInfo(SIGABRT, 0, 0x40);
    const SignalInfo signalInfo(&info);
    EXPECT_NO_THROW(signalInfo.Save(std::string_view()));
    EXPECT_NO_THROW(signalInfo.Save((_dir / "missing" / "crash.txt").string()));
    EXPECT_NO_THROW(signalInfo.Save((_dir / std::string(5000, 'x')).string()));
    // Also shows that the overlong name was not cut down to a shorter one that could be created.
    EXPECT_TRUE(fs::is_empty(_dir));
}
