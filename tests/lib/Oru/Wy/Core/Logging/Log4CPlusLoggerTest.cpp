// Level translation, levels and log statements of the log4cplus logger.
#include "Oru/Wy/Core/Logging/Log4CPlusLogger.h"
#include "Oru/Wy/Core/Logging/Log4CPlusLoggerFactory.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include "Log4CPlusTesting.h"

#include <log4cplus/fileappender.h>
#include <log4cplus/hierarchy.h>

#include <gtest/gtest.h>

using oru::logging::impl_log4cplus::Log4CPlusLogger;
using oru::logging::impl_log4cplus::Log4CPlusLoggerFactory;
using Level = oru::logging::ILogger::Level;
using Oru::Testing::RecordingAppender;

namespace {

Oru::Testing::RecordingAppender* Record(const std::string& loggerName)
{
    auto* appender = new RecordingAppender;
    log4cplus::Logger::getInstance(loggerName).addAppender(log4cplus::SharedAppenderPtr(appender));
    return appender;
}

} // namespace

// A wrong entry sends statements to the wrong log4cplus level, or reads a
// configured level back as another.
TEST(Log4CPlusLoggerTest, LevelsTranslateBothWays)
{
    const struct
    {
        Level level;
        log4cplus::LogLevel log4cplusLevel;
    } pairs[] = {{Level::Trace, 0},     {Level::Debug, 10000}, {Level::Info, 20000},
                 {Level::Warning, 30000}, {Level::Error, 40000}, {Level::Fatal, 50000}};
    for (const auto& pair : pairs) {
        EXPECT_EQ(pair.log4cplusLevel, Log4CPlusLogger::Level2Log4cplusLevel(pair.level)) << pair.level;
        EXPECT_EQ(pair.level, Log4CPlusLogger::Log4cplusLevel2Level(pair.log4cplusLevel)) << pair.log4cplusLevel;
    }
    for (int notALevel : {0, 5, 70, 100, -10})
        EXPECT_EQ(log4cplus::OFF_LOG_LEVEL, Log4CPlusLogger::Level2Log4cplusLevel(static_cast<Level>(notALevel)))
            << notALevel;
    for (log4cplus::LogLevel other : {60000, 25000, -1, 70000})
        EXPECT_EQ(Level::NoLog, Log4CPlusLogger::Log4cplusLevel2Level(other)) << other;
}

TEST(Log4CPlusLoggerTest, SetLevelIsReadBack)
{
    const struct
    {
        int set;
        Level expected;
    } cases[] = {{Level::Trace, Level::Trace}, {Level::Warning, Level::Warning}, {Level::NoLog, Level::NoLog},
                 // Values that are no level switch the logger off.
                 {0, Level::NoLog},            {70, Level::NoLog}};
    Log4CPlusLoggerFactory factory;
    oru::logging::ILogger* logger = factory.Create("levels");
    for (const auto& c : cases) {
        logger->SetLevel(static_cast<Level>(c.set));
        EXPECT_EQ(c.expected, logger->GetLevel()) << c.set;
    }
    logger->SetLevel(Level::NoLog);
    EXPECT_EQ(log4cplus::OFF_LOG_LEVEL, log4cplus::Logger::getInstance("levels").getLogLevel());
}

// GetLevel must weigh the hierarchy, not only the logger's own (unset) level.
TEST(Log4CPlusLoggerTest, UnsetLevelIsTheNearestAncestors)
{
    log4cplus::Logger::getRoot().setLogLevel(log4cplus::ERROR_LOG_LEVEL);
    Log4CPlusLoggerFactory factory;
    factory.Create("net")->SetLevel(Level::Info);
    EXPECT_EQ(Level::Info, factory.Create("net.usb.port")->GetLevel());
    EXPECT_EQ(Level::Error, factory.Create("other")->GetLevel());
    factory.Create("net")->SetLevel(Level::Trace);
    EXPECT_EQ(Level::Trace, factory.Create("net.usb.port")->GetLevel());
}

TEST(Log4CPlusLoggerTest, StatementReachesTheNamedLog4cplusLogger)
{
    RecordingAppender* appender = Record("net");
    Log4CPlusLoggerFactory factory;
    auto* logger = static_cast<Log4CPlusLogger*>(factory.Create("net"));
    EXPECT_EQ("net", logger->GetName());
    logger->SetLevel(Level::Debug);
    logger->Log(Level::Warning, "port 3 gone", "usb/Bus.cpp", 120);
    ORU_LOG_DEBUG(logger, "value " << 42);

    const auto events = appender->Events();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ("net", events[0].logger);
    EXPECT_EQ(log4cplus::WARN_LOG_LEVEL, events[0].level);
    EXPECT_EQ("port 3 gone", events[0].message);
    EXPECT_EQ("usb/Bus.cpp", events[0].file);
    EXPECT_EQ(120, events[0].line);
    // The function is the back end's own Log, whoever called.
    EXPECT_NE(std::string::npos, events[0].function.find("Log4CPlusLogger::Log")) << events[0].function;
    EXPECT_EQ(log4cplus::DEBUG_LOG_LEVEL, events[1].level);
    EXPECT_EQ("value 42", events[1].message);
    EXPECT_NE(std::string::npos, events[1].file.find("Log4CPlusLoggerTest.cpp"));
}

// A caller that skips its own level test must still be filtered by the back end.
TEST(Log4CPlusLoggerTest, DisabledStatementDoesNotReachAppenders)
{
    RecordingAppender* appender = Record("quiet");
    Log4CPlusLoggerFactory factory;
    oru::logging::ILogger* logger = factory.Create("quiet");
    logger->SetLevel(Level::Error);
    logger->Log(Level::Warning, "dropped", "f.cpp", 1);
    logger->SetLevel(Level::NoLog);
    logger->Log(Level::Fatal, "dropped too", "f.cpp", 2);
    // The hierarchy's threshold counts as well.
    logger->SetLevel(Level::Trace);
    log4cplus::Logger::getDefaultHierarchy().disable(log4cplus::ERROR_LOG_LEVEL);
    logger->Log(Level::Error, "disabled", "f.cpp", 3);
    log4cplus::Logger::getDefaultHierarchy().enableAll();
    logger->Log(Level::Error, "kept", "f.cpp", 4);
    const auto events = appender->Events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ("kept", events[0].message);
}

// A statement at a value that is no level goes to log4cplus as OFF when the
// logger lets OFF pass.
TEST(Log4CPlusLoggerTest, StatementAtNoLevelReachesLog4cplusAsOff)
{
    RecordingAppender* appender = Record("odd");
    Log4CPlusLoggerFactory factory;
    oru::logging::ILogger* logger = factory.Create("odd");
    logger->SetLevel(Level::Trace);
    logger->Log(static_cast<Level>(70), "odd", "f.cpp", 1);
    const auto events = appender->Events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(log4cplus::OFF_LOG_LEVEL, events[0].level);
}

// The log routes serve the file this reports: it must be the file that the
// logger's records reach, through its ancestors too, and only through them
// while additivity lets records pass.
TEST(Log4CPlusLoggerTest, FilePathOfTheFileAppenderThatReceivesTheRecords)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string rootFile = folder.path().toStdString() + "/root.log";
    const std::string ownFile = folder.path().toStdString() + "/own.log";
    log4cplus::Logger child = log4cplus::Logger::getInstance("files.child");
    const Log4CPlusLogger logger(child);
    EXPECT_EQ("", logger.FilePath());

    Record("files.child");
    EXPECT_EQ("", logger.FilePath());
    log4cplus::Logger::getRoot().addAppender(log4cplus::SharedAppenderPtr(new log4cplus::FileAppender(rootFile)));
    EXPECT_EQ(rootFile, logger.FilePath());
    EXPECT_EQ(rootFile, Log4CPlusLogger(log4cplus::Logger::getRoot()).FilePath());

    log4cplus::Logger::getInstance("files").addAppender(
        log4cplus::SharedAppenderPtr(new log4cplus::FileAppender(ownFile)));
    EXPECT_EQ(ownFile, logger.FilePath());
    child.setAdditivity(false);
    EXPECT_EQ("", logger.FilePath());
}
