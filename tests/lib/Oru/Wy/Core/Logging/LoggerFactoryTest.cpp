// Framework loggers over the process-wide back end, level names and log statements.
// Every test starts with no back end: the test entry point drops it after each test.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Logging/LoggerFactory.h"
#include "Oru/Wy/Core/Logging/LoggerLevelHelper.h"
#include "Oru/Wy/Core/Logging/LoggerManager.h"
#include "Oru/Wy/Core/Logging/LoggingManager.h"

#include "support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <map>

using namespace Oru::Wy::Core;
using Oru::Testing::RecordingLogger;
using Level = oru::logging::ILogger::Level;

namespace {

// The map holds the loggers by value, and its nodes do not move when others are added, so a
// pointer from Create stays valid for the factory's lifetime. Get also makes a logger that is not
// there yet, so a test can set its level before the tested code asks for that name.
class RecordingFactory : public oru::logging::ILoggerFactory
{
public:
    oru::logging::ILogger* Create(const std::string& name) override { return &_loggers[name]; }
    oru::logging::INestedDiagnosticContext* CreateNDC() override { return nullptr; }
    RecordingLogger& Get(const std::string& name) { return _loggers[name]; }

private:
    std::map<std::string, RecordingLogger> _loggers;
};

RecordingFactory& InstallBackEnd()
{
    auto factory = std::make_unique<RecordingFactory>();
    // The reference is taken before the move leaves the pointer empty. It is valid only while the
    // process-wide manager keeps the factory.
    RecordingFactory& raw = *factory;
    EXPECT_TRUE(oru::logging::LoggingManager::SetFactory(std::move(factory)));
    return raw;
}

} // namespace

TEST(LoggerFactoryTest, WithoutBackEndLoggersAreNullAndCreateThrows)
{
    // Both streams are captured so that a warning about the missing back end would fail the test.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, LoggingManager::GetLoggerPtr("main"));
    LoggerFactory factory;
    for (const char* name : {"main", "", "brelo"}) {
        try {
            factory.Create(name);
            FAIL() << name;
        } catch (const Exception::PreCondition& e) {
            EXPECT_STREQ("PreCondition logger", e.what());
        }
    }
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST(LoggerFactoryTest, WrappersShareTheBackEndLoggerByName)
{
    RecordingFactory& backEnd = InstallBackEnd();
    LoggerFactory factory;
    auto first = factory.Create("net");
    auto second = factory.Create("net");
    // Each Create call gives a wrapper of its own, but both forward to the one back-end logger
    // "net". A level set through the first is therefore read through the second, and the file and
    // line arrive unchanged.
    EXPECT_NE(first, second);
    EXPECT_EQ(LoggingManager::GetLoggerPtr("net"), LoggingManager::GetLoggerPtr("net"));

    first->SetLevel(Level::Warning);
    EXPECT_EQ(Level::Warning, second->GetLevel());
    second->Log(Level::Error, "boom", "a.cpp", 7);
    ASSERT_EQ(1u, backEnd.Get("net").Records().size());
    EXPECT_EQ("a.cpp", backEnd.Get("net").Records()[0].file);
    EXPECT_EQ(7u, backEnd.Get("net").Records()[0].line);
}

TEST(LoggerFactoryTest, ConsoleDecoratorEchoesWhateverTheLevel)
{
    RecordingFactory& backEnd = InstallBackEnd();
    backEnd.Get("ui").SetLevel(Level::Fatal);
    LoggerFactory factory;
    auto plain = factory.Create("ui");
    // The switch acts on loggers created after it: "plain" already exists and stays off the
    // console.
    factory.PrintOnConsole(true);
    auto echoing = factory.Create("ui");

    testing::internal::CaptureStdout();
    plain->Log(Level::Info, "quiet", "f", 1);
    echoing->Log(Level::Trace, "shown", "f", 2);
    EXPECT_EQ("shown\n", testing::internal::GetCapturedStdout());
    // Both records arrive although the level is Fatal, because a direct Log call is not filtered.
    // The level test happens in the log statements.
    EXPECT_EQ(2u, backEnd.Get("ui").Records().size());
    EXPECT_EQ(Level::Fatal, echoing->GetLevel());
}

TEST(LoggerLevelHelperTest, Names)
{
    // The index is a position and not the level's value: NoLog stands at 7 here, while the
    // enumerator itself is 100. Larger indexes give NoLog too.
    const std::pair<unsigned int, const char*> cases[] = {
        {0, ""}, {1, "Trace"}, {3, "Info"}, {6, "Fatal"}, {7, "NoLog"}, {10, "NoLog"}, {1000, "NoLog"},
    };
    for (const auto& [index, name] : cases)
        EXPECT_STREQ(name, LoggerLevelHelper::GetString(index)) << index;
}

// Case is ignored but the whole text must match, so "Info " with its trailing blank fails. A
// failed parse does not leave the level alone: it stores Fatal, for a null text too.
TEST(LoggerLevelHelperTest, TryParse)
{
    struct Case
    {
        const char* text;
        bool ok;
        Level level;
    };
    const Case cases[] = {
        {"warning", true, Level::Warning}, {"Trace", true, Level::Trace}, {"DEBUG", true, Level::Debug},
        {"info", true, Level::Info},       {"eRRoR", true, Level::Error}, {"fatal", true, Level::Fatal},
        {"NOLOG", true, Level::NoLog},     {"", false, Level::Fatal},     {nullptr, false, Level::Fatal},
        {"verbose", false, Level::Fatal},  {"Info ", false, Level::Fatal},
    };
    for (const auto& c : cases) {
        // Starting from Trace makes the Fatal stored by a failed parse visible.
        Level level = Level::Trace;
        EXPECT_EQ(c.ok, LoggerLevelHelper::TryParse(c.text, level)) << (c.text ? c.text : "null");
        EXPECT_EQ(c.level, level) << (c.text ? c.text : "null");
    }
    Level level = Level::Trace;
    LoggerLevelHelper::TryParse("NoLog", level);
    EXPECT_EQ(100, static_cast<int>(level));
}

namespace {
// Counts the calls of Counted, and so shows whether a statement evaluated its text. The tests
// share it, so each sets it to 0 first.
int built = 0;
int Counted(int value)
{
    ++built;
    return value;
}
} // namespace

// A filtered-out statement must cost only the level test: its text is never built.
TEST(LogMacrosTest, FilteredStatementBuildsNoText)
{
    RecordingLogger logger(Level::Info);
    built = 0;
    ORU_LOG_DEBUG(&logger, "value " << Counted(1));
    ORU_LOG_TRACE(&logger, "value " << Counted(2));
    EXPECT_EQ(0, built);
    EXPECT_TRUE(logger.Records().empty());

    // The expected line number is worked out on the line right after this statement, so nothing
    // may be put between the two.
    ORU_LOG_INFO(&logger, "value " << Counted(3));
    const int line = __LINE__ - 1;
    ORU_LOG_FATAL(&logger, "fatal");
    EXPECT_EQ(1, built);
    const auto records = logger.Records();
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ("value 3", records[0].message);
    EXPECT_EQ(Level::Info, records[0].level);
    EXPECT_EQ(static_cast<unsigned int>(line), records[0].line);
    EXPECT_NE(std::string::npos, records[0].file.find("LoggerFactoryTest.cpp"));
}

// The macros take raw and shared pointers alike, and a null one of either kind skips the
// statement. With a NoLog logger even a Fatal statement is dropped before its text is built.
TEST(LogMacrosTest, NullAndNoLogLoggersAreSilent)
{
    ILogger* none = nullptr;
    std::shared_ptr<ILogger> noneShared;
    built = 0;
    ORU_LOG_FATAL(none, Counted(1));
    ORU_LOG_FATAL(noneShared, Counted(1));
    auto silent = std::make_shared<RecordingLogger>(Level::NoLog);
    ORU_LOG_FATAL(silent, Counted(1));
    ORU_LOG_ERROR(silent, Counted(1));
    EXPECT_EQ(0, built);
    EXPECT_TRUE(silent->Records().empty());
}
