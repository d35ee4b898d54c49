// Exception chains written to a logger, and the shared run of blanks.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/ExceptionLogger.h"
#include "Oru/Wy/Core/Indentation.h"
#include "Oru/Wy/Core/Logging/StackInfo.h"

#include "support/ExceptionChains.h"
#include "support/RecordingLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Oru::Wy::Core;
using namespace Oru::Testing;
using ::testing::ElementsAre;

namespace {

constexpr auto Debug = oru::logging::ILogger::Debug;
constexpr auto Error = oru::logging::ILogger::Error;

// Made-up sites let the tests expect exact files and lines that do not shift when this source is
// edited.
const SourceInfo siteA{"void F()", "G.cpp", 12};
const SourceInfo siteB{"int H(int)", "K.cpp", 40};
const SourceInfo siteC{"void C()", "C.cpp", 7};

// The records that StackInfo itself writes for `stack`.
std::vector<LogRecord> StackRecords(const StackInfo::Stack& stack)
{
    // Captured frames differ between builds and runs, so the expected records come from running
    // StackInfo::Log on a separate logger instead of being written out by hand.
    RecordingLogger logger;
    StackInfo::Log(&logger, stack, 0);
    return logger.Records();
}

// Uses EXPECT throughout, so one call reports every differing field; the message is streamed along
// to tell which record failed.
void ExpectRecord(const LogRecord& record, oru::logging::ILogger::Level level, const std::string& message,
                  const std::string& file, unsigned line)
{
    EXPECT_EQ(level, record.level) << record.message;
    EXPECT_EQ(message, record.message);
    EXPECT_EQ(file, record.file) << record.message;
    EXPECT_EQ(line, record.line) << record.message;
}

// Compares the tail of `actual`, starting at index `from`, with all of `expected`. The size
// difference is unsigned, so callers first assert that more than `from` records exist. The size
// check here is an ASSERT because the loop would otherwise index past the end; it leaves only this
// helper, not the calling test. File names are not compared.
void ExpectSameRecords(const std::vector<LogRecord>& expected, const std::vector<LogRecord>& actual, size_t from)
{
    ASSERT_EQ(expected.size(), actual.size() - from);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].level, actual[from + i].level);
        EXPECT_EQ(expected[i].message, actual[from + i].message);
        EXPECT_EQ(expected[i].line, actual[from + i].line);
    }
}

} // namespace

TEST(IndentationTest, TailOfSixtyFourBlanks)
{
    // Blanks(n) points into one shared array, n characters before its terminator: Blanks(4) is
    // _spaces + 60. Counts above 64 give the full 64 blanks and negative counts give the empty
    // string, so the pointer stays inside the array.
    EXPECT_EQ(64u, std::strlen(Indentation::_spaces));
    EXPECT_STREQ("", Indentation::Blanks(0));
    EXPECT_STREQ("   ", Indentation::Blanks(3));
    EXPECT_EQ(std::string(64, ' '), Indentation::Blanks(64));
    EXPECT_EQ(std::string(64, ' '), Indentation::Blanks(65));
    EXPECT_STREQ("", Indentation::Blanks(-4));
    EXPECT_EQ(Indentation::_spaces + 60, Indentation::Blanks(4));
}

// The worked example: two quoted Debug records at their throw sites, then the
// innermost stack at Error.
TEST(ExceptionLoggerTest, NestedPreconditionChain)
{
    RecordingLogger logger;
    try {
        try {
            throw Exception::PreCondition(siteB, "PreCondition x > 0");
        } catch (...) {
            // The object thrown here derives from both BaseException and std::nested_exception, so
            // the handler below catches it by its base while it still carries the precondition
            // failure.
            std::throw_with_nested(BaseException(siteA, "Cannot start"));
        }
    } catch (const BaseException& e) {
        // The file and line passed here must not appear in the records, because the head of the
        // chain brings its own site.
        ExceptionLogger::LogStack(logger, e, "unused.cpp", 99);
        const auto records = logger.Records();
        ASSERT_GE(records.size(), 3u);
        ExpectRecord(records[0], Debug, "'Cannot start' in void F()", "G.cpp", 12);
        ExpectRecord(records[1], Debug, "  'PreCondition x > 0' in int H(int)", "K.cpp", 40);
        EXPECT_EQ("Stack trace:", records[2].message);
        EXPECT_EQ(Error, records[2].level);
        // The stack is the innermost exception's, printed with growing indentation.
        ExpectSameRecords(StackRecords(BaseException::MostInnerBase(&e)->GetStack()), records, 2);
    }
}

TEST(ExceptionLoggerTest, SingleExceptionGivesOneDebugRecordThenStack)
{
    RecordingLogger logger;
    // This exception is never thrown: logging needs neither an active handler nor a nested
    // exception, and the null file does not matter because the exception has its own site.
    const Exception::OutOfRange e(siteA, "index 9 exceed max=8");
    ExceptionLogger::LogStack(logger, e, nullptr, 0);
    const auto records = logger.Records();
    ASSERT_GE(records.size(), 2u);
    ExpectRecord(records[0], Debug, "'index 9 exceed max=8' in void F()", "G.cpp", 12);
    ExpectSameRecords(StackRecords(e.GetStack()), records, 1);
}

// An empty or missing function text adds no " in ".
TEST(ExceptionLoggerTest, NoFunctionNoIn)
{
    RecordingLogger logger;
    // The last argument counts blanks, not nesting levels: 4 puts four blanks before the quote.
    ExceptionLogger::Log(logger, BaseException(SourceInfo{"", "G.cpp", 12}, "empty"), 4);
    ExceptionLogger::Log(logger, BaseException(SourceInfo{nullptr, nullptr, 0}, "none"), 0);
    const auto records = logger.Records();
    ASSERT_EQ(2u, records.size());
    ExpectRecord(records[0], Debug, "    'empty'", "G.cpp", 12);
    ExpectRecord(records[1], Debug, "'none'", "", 0);
}

// A plain standard exception: unquoted, at the catching site, no stack.
TEST(ExceptionLoggerTest, RuntimeErrorHasNoQuotesAndNoStack)
{
    RecordingLogger logger;
    ExceptionLogger::LogStack(logger, CaptureChain({StdMember("socket closed")}), "Server.cpp", 77);
    const auto records = logger.Records();
    // Exactly one record is required, which also proves that no stack was written; a standard
    // exception has no captured stack to print.
    ASSERT_EQ(1u, records.size());
    ExpectRecord(records[0], Debug, "socket closed", "Server.cpp", 77);
}

TEST(ExceptionLoggerTest, RuntimeErrorChainIndentsUnquoted)
{
    RecordingLogger logger;
    ExceptionLogger::LogStack(logger, CaptureChain({StdMember("outer"), StdMember("middle"), BaseMember("inner", siteC)}),
                              "Server.cpp", 77);
    const auto records = logger.Records();
    ASSERT_EQ(3u, records.size());
    ExpectRecord(records[0], Debug, "outer", "Server.cpp", 77);
    ExpectRecord(records[1], Debug, "  middle", "", 0);
    ExpectRecord(records[2], Debug, "    'inner' in void C()", "C.cpp", 7);
}

// A thrown integer at the top is one "Invalid exception" record at the catching site.
TEST(ExceptionLoggerTest, ForeignHeadIsInvalid)
{
    RecordingLogger logger;
    ExceptionLogger::LogStack(logger, CaptureChain({IntMember()}), "Main.cpp", 5);
    const auto records = logger.Records();
    ASSERT_EQ(1u, records.size());
    ExpectRecord(records[0], Debug, "Invalid exception", "Main.cpp", 5);
}

// A nested integer ends the chain at its depth; the stack is the last BaseException
// the walk reached before a foreign or standard member.
TEST(ExceptionLoggerTest, NestedIntegerEndsChain)
{
    RecordingLogger logger;
    // The walk passes A, then B, then meets the integer. The stack printed after these three
    // entries is A's, since B already ends the run of BaseExceptions.
    const auto chain = CaptureChain({BaseMember("A", siteA), StdMember("B"), IntMember()});
    ExceptionLogger::LogStack(logger, chain, "Main.cpp", 5);
    const auto records = logger.Records();
    ASSERT_GE(records.size(), 4u);
    ExpectRecord(records[0], Debug, "'A' in void F()", "G.cpp", 12);
    ExpectRecord(records[1], Debug, "  B", "", 0);
    ExpectRecord(records[2], Debug, "    Invalid exception", "", 0);
    // The chain is held only as a pointer, so it is rethrown to reach A and its stack for the
    // comparison from record 3 on.
    try {
        std::rethrow_exception(chain);
    } catch (const BaseException& a) {
        ExpectSameRecords(StackRecords(a.GetStack()), records, 3);
    }
}

// Beyond 32 levels quoted entries stop at 64 blanks; unquoted ones and the
// "Invalid exception" entry keep growing.
TEST(ExceptionLoggerTest, DeepNestingIndentation)
{
    std::vector<ChainMember> bases;
    for (int i = 0; i < 40; ++i)
        bases.push_back(BaseMember("b" + std::to_string(i), siteA));
    RecordingLogger baseLogger;
    ExceptionLogger::LogStack(baseLogger, CaptureChain(bases), nullptr, 0);
    const auto baseRecords = baseLogger.Records();
    // At least 40, not exactly 40, because the stack records follow the chain entries.
    ASSERT_GE(baseRecords.size(), 40u);
    for (size_t i = 0; i < 40; ++i) {
        // Two blanks per level up to 64: level 32 reaches the limit exactly, and level 33 would
        // need 66 but stays at 64.
        const size_t blanks = std::min<size_t>(2 * i, 64);
        EXPECT_EQ(std::string(blanks, ' ') + "'b" + std::to_string(i) + "' in void F()", baseRecords[i].message);
    }

    // A quoted head at level 0, standard exceptions at levels 1 to 39 and the integer at level 40,
    // which gives it 2 * 40 = 80 blanks.
    std::vector<ChainMember> mixed{BaseMember("head", siteA)};
    for (int i = 1; i < 40; ++i)
        mixed.push_back(StdMember("s" + std::to_string(i)));
    mixed.push_back(IntMember());
    RecordingLogger mixedLogger;
    ExceptionLogger::LogStack(mixedLogger, CaptureChain(mixed), nullptr, 0);
    const auto mixedRecords = mixedLogger.Records();
    ASSERT_GE(mixedRecords.size(), 41u);
    // Starts at 1 because record 0 is the quoted head, which has a different format.
    for (size_t i = 1; i < 40; ++i)
        EXPECT_EQ(std::string(2 * i, ' ') + "s" + std::to_string(i), mixedRecords[i].message);
    EXPECT_EQ(std::string(80, ' ') + "Invalid exception", mixedRecords[40].message);
}

// The chain records go to the logger whatever its level: the logger filters.
TEST(ExceptionLoggerTest, NoLevelTestOfItsOwn)
{
    RecordingLogger logger(oru::logging::ILogger::NoLog);
    ExceptionLogger::LogStack(logger, CaptureChain({StdMember("outer"), StdMember("inner")}), "X.cpp", 1);
    EXPECT_THAT(logger.Messages(), ElementsAre("outer", "  inner"));
    // Zero queries shows that LogStack hands over its records without asking the logger for its
    // level first.
    EXPECT_EQ(0, logger.LevelQueries());
}

// Logging from inside a catch block leaves the handled exception as it was.
TEST(ExceptionLoggerTest, HandledExceptionSurvivesTheWalk)
{
    RecordingLogger logger;
    try {
        try {
            ThrowChain({BaseMember("A", siteA), StdMember("B"), BaseMember("C", siteC)});
        } catch (...) {
            const std::exception_ptr before = std::current_exception();
            ExceptionLogger::LogStack(logger, before, __FILE__, __LINE__);
            // Two exception_ptr values are equal only when they refer to the same exception
            // object, so this checks identity and not just equal text.
            EXPECT_EQ(before, std::current_exception());
            // A bare throw rethrows whatever is being handled at this point; if the walk had left
            // B or C current, the outer handler would not see A.
            throw;
        }
    } catch (const BaseException& a) {
        EXPECT_STREQ("A", a.what());
    }
    const auto messages = logger.Messages();
    ASSERT_GE(messages.size(), 3u);
    // The entry for C at level 2 proves that the walk really went down the chain before the
    // handled exception was checked.
    EXPECT_EQ("    'C' in void C()", messages[2]);
}

// An empty pointer holds nothing to rethrow, so it must be refused by a precondition, and before
// any record reaches the logger.
TEST(ExceptionLoggerTest, EmptyPointerRefused)
{
    RecordingLogger logger;
    EXPECT_THROW(ExceptionLogger::LogStack(logger, std::exception_ptr(), "X.cpp", 1), Exception::PreCondition);
    EXPECT_TRUE(logger.Records().empty());
}
