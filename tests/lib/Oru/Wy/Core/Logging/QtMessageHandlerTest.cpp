// Qt's messages in the log: logger names from categories, levels from message types, abort on fatal.
#include "Oru/Wy/Core/Logging/QtMessageHandler.h"

#include "Oru/Wy/Core/Logging/LoggingUtils.h"

#include <log4cplus/consoleappender.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>

#include <QLoggingCategory>

#include <gtest/gtest.h>

using Oru::Wy::Core::LoggingUtils;
using Level = oru::logging::ILogger::Level;

namespace {

// The two names differ only in their root: "qt.core.test" is expected under the logger
// "Qt.core.test", "net" under "Net", so just the first letter changes.
Q_LOGGING_CATEGORY(qtCoreTest, "qt.core.test")
Q_LOGGING_CATEGORY(netCategory, "net")

class QtMessageHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fields are logger, level, message, file and line, split by bars so that a test can match
        // the first three and stop before the source position.
        LoggingUtils::ConfigureBasicLogging(Level::Trace, "%c|%p|%m|%F|%L%n");
        testing::internal::CaptureStdout();
    }
    // Reading the capture also ends it, so a test calls this once, after its last message, and
    // keeps the string.
    static std::string Output() { return testing::internal::GetCapturedStdout(); }
};

} // namespace

TEST_F(QtMessageHandlerTest, QtCategoryGoesToTheCapitalisedLogger)
{
    qCWarning(qtCoreTest) << "device lost";
    const std::string output = Output();
    EXPECT_EQ(0u, output.find("Qt.core.test|WARN|device lost|")) << output;
}

TEST_F(QtMessageHandlerTest, DefaultCategoryGoesToQt)
{
    // Messages without a category of their own are expected under "Qt", not under a logger named
    // after Qt's "default" category.
    qDebug("debug %d", 1);
    qInfo("info");
    qCritical("critical");
    qCInfo(netCategory, "own category");
    const std::string output = Output();
    EXPECT_NE(std::string::npos, output.find("Qt|DEBUG|debug 1|")) << output;
    EXPECT_NE(std::string::npos, output.find("Qt|INFO|info|")) << output;
    EXPECT_NE(std::string::npos, output.find("Qt|ERROR|critical|")) << output;
    EXPECT_NE(std::string::npos, output.find("Net|INFO|own category|")) << output;
}

// File and line come from the context; without a category the root logger takes it.
TEST_F(QtMessageHandlerTest, NoCategoryGoesToTheRootWithContextFileAndLine)
{
    // Calling the handler directly fixes file and line, which the logging macros would take from
    // the build.
    Oru::Wy::Core::qtMessageHandler(QtWarningMsg, QMessageLogContext("view/Main.qml", 42, "f", nullptr),
                                    QStringLiteral("binding loop"));
    // An empty category counts like a null one, and the null file prints as nothing, giving "||0".
    Oru::Wy::Core::qtMessageHandler(QtInfoMsg, QMessageLogContext(nullptr, 0, nullptr, ""),
                                    QStringLiteral("Grüße"));
    EXPECT_EQ("root|WARN|binding loop|view/Main.qml|42\nroot|INFO|Grüße||0\n", Output());
}

// The back end weighs the level; one "Qt" entry governs all of Qt's categories.
TEST_F(QtMessageHandlerTest, QtLoggerLevelGovernsQtCategories)
{
    // "Qt.core.test" has no level of its own and inherits ERROR from its parent "Qt", which drops
    // its warning; "Net" lies outside that branch.
    log4cplus::Logger::getInstance("Qt").setLogLevel(log4cplus::ERROR_LOG_LEVEL);
    qCWarning(qtCoreTest) << "hidden";
    qWarning("hidden too");
    qCWarning(netCategory, "shown");
    qCritical("shown too");
    const std::string output = Output();
    EXPECT_EQ(std::string::npos, output.find("hidden")) << output;
    EXPECT_NE(std::string::npos, output.find("Net|WARN|shown|")) << output;
    EXPECT_NE(std::string::npos, output.find("Qt|ERROR|shown too|")) << output;
}

TEST(QtMessageHandlerDeathTest, FatalIsLoggedThenAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death test matches only the child's standard error, hence the second appender there; its
    // immediate flush gets the line out before the abort.
    EXPECT_DEATH(
        {
            LoggingUtils::ConfigureBasicLogging(Level::Trace, "%p %c - %m%n");
            log4cplus::SharedAppenderPtr errors(new log4cplus::ConsoleAppender(true, true));
            errors->setLayout(std::make_unique<log4cplus::PatternLayout>("%p %c - %m%n"));
            log4cplus::Logger::getRoot().addAppender(errors);
            qFatal("cannot continue");
        },
        "FATAL Qt - cannot continue");
}
