// The console-only configuration: level texts, format words, the "log" and "format" options.
#include "Oru/Wy/Core/Logging/BasicConfigurator.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Logging/LoggerManager.h"
#include "Oru/Wy/Core/Logging/LoggingUtils.h"
#include "Oru/Wy/Core/Logging/QtMessageHandler.h"

#include <log4cplus/logger.h>

#include <QCommandLineParser>
#include <QRegularExpression>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Oru::Wy::Core::LoggingUtils;
using Level = oru::logging::ILogger::Level;

namespace {

// Checks the console-only logging set-up by its effects: the root logger's level, the properties
// that BasicConfigurator builds, and the text that reaches standard output. Level and format
// arrive either as direct arguments or through a QCommandLineParser that AddLoggingOption has
// prepared before ConfigureBasicLogging parses the arguments. The root logger is shared by the
// whole process, so a test configures it first and then reads the level or logs through the "net"
// logger. Command lines that may end the process run in death tests.
log4cplus::LogLevel RootLevel()
{
    return log4cplus::Logger::getRoot().getLogLevel();
}

// Capture must start before the statement and end after it, so the result holds just what this one
// statement printed. The statement still passes the configured level filter, so configure logging
// first.
std::string LogOnce(Level level, const std::string& text)
{
    testing::internal::CaptureStdout();
    ORU_LOG(oru::logging::LoggingManager::GetLoggerPtr("net"), level, text);
    return testing::internal::GetCapturedStdout();
}

} // namespace

// WARN must match as well as Warning: the texts are compared with both tables.
TEST(ConfigureBasicLoggingTest, LevelTextsSetTheRootLevel)
{
    const struct
    {
        const char* text;
        log4cplus::LogLevel expected;
    } cases[] = {
        {"trace", log4cplus::TRACE_LOG_LEVEL},
        {"DEBUG", log4cplus::DEBUG_LOG_LEVEL},
        {"Info", log4cplus::INFO_LOG_LEVEL},
        {"WARN", log4cplus::WARN_LOG_LEVEL},
        {"warning", log4cplus::WARN_LOG_LEVEL},
        {"Warning", log4cplus::WARN_LOG_LEVEL},
        {"error", log4cplus::ERROR_LOG_LEVEL},
        {"FaTaL", log4cplus::FATAL_LOG_LEVEL},
        {"off", log4cplus::OFF_LOG_LEVEL},
        {"NoLog", log4cplus::OFF_LOG_LEVEL},
        {"OFF", log4cplus::OFF_LOG_LEVEL},
        // Unknown or missing texts give Fatal.
        {"verbose", log4cplus::FATAL_LOG_LEVEL},
        {"warnings", log4cplus::FATAL_LOG_LEVEL},
        {"", log4cplus::FATAL_LOG_LEVEL},
        {nullptr, log4cplus::FATAL_LOG_LEVEL},
    };
    for (const auto& c : cases) {
        // Starting from ALL keeps one case from passing on the level left by the case before it.
        // The last four rows all expect FATAL, so without this a call that did nothing would go
        // unnoticed there.
        log4cplus::Logger::getRoot().setLogLevel(log4cplus::ALL_LOG_LEVEL);
        LoggingUtils::ConfigureBasicLogging(c.text, nullptr);
        EXPECT_EQ(c.expected, RootLevel()) << (c.text == nullptr ? "null" : c.text);
    }
}

TEST(ConfigureBasicLoggingTest, LevelsSetTheRootLevel)
{
    // The level is an int so that the table can hold 70, which names no level. Such a number
    // switches logging off, whereas an unknown text falls back to Fatal.
    const struct
    {
        int level;
        log4cplus::LogLevel expected;
    } cases[] = {{Level::Trace, log4cplus::TRACE_LOG_LEVEL}, {Level::Info, log4cplus::INFO_LOG_LEVEL},
                 {Level::Fatal, log4cplus::FATAL_LOG_LEVEL}, {70, log4cplus::OFF_LOG_LEVEL},
                 {Level::NoLog, log4cplus::OFF_LOG_LEVEL}};
    for (const auto& c : cases) {
        LoggingUtils::ConfigureBasicLogging(static_cast<Level>(c.level), "light");
        EXPECT_EQ(c.expected, RootLevel()) << c.level;
    }
}

TEST(ConfigureBasicLoggingTest, ConfiguratorProperties)
{
    // Building the configurator is enough to fill its properties; they are read here without
    // applying them to log4cplus. The keys lack the "log4cplus." prefix that property files carry.
    BasicConfigurator configurator(Level::Warning, "full");
    const log4cplus::helpers::Properties& properties = configurator.getProperties();
    EXPECT_EQ("WARN, STDOUT", properties.getProperty("rootLogger"));
    EXPECT_EQ("log4cplus::ConsoleAppender", properties.getProperty("appender.STDOUT"));
    EXPECT_EQ("true", properties.getProperty("appender.STDOUT.ImmediateFlush"));
    EXPECT_EQ("log4cplus::PatternLayout", properties.getProperty("appender.STDOUT.layout"));
    EXPECT_EQ("%D{%H:%M:%S,%q} %-5p %c - %m [%F(%L) - %t]%n",
              properties.getProperty("appender.STDOUT.layout.ConversionPattern"));
}

TEST(ConfigureBasicLoggingTest, FormatWordsPickPatterns)
{
    const std::string defaultPattern = "%D{%H:%M:%S,%q} %-5p %c - %m%n";
    // Format words match in any case but only as a whole: "messages" is one letter longer than a
    // known word, so it becomes the pattern itself.
    const struct
    {
        const char* format;
        std::string expected;
    } cases[] = {
        {nullptr, defaultPattern},       {"", defaultPattern},       {"default", defaultPattern},
        {"DEFAULT", defaultPattern},     {"full", "%D{%H:%M:%S,%q} %-5p %c - %m [%F(%L) - %t]%n"},
        {"Full", "%D{%H:%M:%S,%q} %-5p %c - %m [%F(%L) - %t]%n"},
        {"light", "%-5p %c - %m%n"},     {"LIGHT", "%-5p %c - %m%n"}, {"msg", "%m%n"},
        {"Message", "%m%n"},
        // Anything else is a conversion pattern of its own.
        {"%c: %m%n", "%c: %m%n"},        {"messages", "messages"},
    };
    for (const auto& c : cases) {
        BasicConfigurator configurator(Level::Info, c.format);
        EXPECT_EQ(c.expected, configurator.getProperties().getProperty("appender.STDOUT.layout.ConversionPattern"))
            << (c.format == nullptr ? "null" : c.format);
    }
}

TEST(ConfigureBasicLoggingTest, WritesToStandardOutputAndRoutesQt)
{
    LoggingUtils::ConfigureBasicLogging("info", "light");
    // %-5p pads the level to five characters, so "WARN" gets one blank from the padding and a
    // second from the pattern.
    EXPECT_EQ("WARN  net - hello\n", LogOnce(Level::Warning, "hello"));
    EXPECT_EQ("", LogOnce(Level::Debug, "hidden"));
    // qInstallMessageHandler returns the handler it replaces, so this call reads the installed one
    // and also puts Qt's default handler back.
    EXPECT_EQ(&Oru::Wy::Core::qtMessageHandler, qInstallMessageHandler(nullptr));
}

TEST(ConfigureBasicLoggingTest, LoggingOptionsAreAddedInOrder)
{
    QCommandLineParser parser;
    // Only the "log" option is returned; the "format" option added along with it is checked
    // through the help text.
    const QCommandLineOption option = LoggingUtils::AddLoggingOption(parser);
    EXPECT_EQ(QStringList{"log"}, option.names());
    EXPECT_EQ("level", option.valueName());
    EXPECT_EQ("Set logging level (default=fatal): off | fatal | error | warning | info | debug | trace.",
              option.description());
    // The default named in the description is not stored in the option. Fatal comes from
    // ConfigureBasicLogging when no level is given.
    EXPECT_TRUE(option.defaultValues().isEmpty());

    const std::string help = parser.helpText().toStdString();
    const auto log = help.find("--log <level>");
    const auto format = help.find("--format <type>");
    ASSERT_NE(std::string::npos, log) << help;
    ASSERT_NE(std::string::npos, format) << help;
    EXPECT_LT(log, format);
    for (const char* line : {"Set logging format pattern (default=full).", "default='Time level logger - message'",
                             "full='Time level logger - message [file(line) - thread id]'",
                             "light='level logger - message'", "message='message only'",
                             "a custom format with %% see"})
        EXPECT_NE(std::string::npos, help.find(line)) << line;
}

TEST(ConfigureBasicLoggingTest, OptionsSetLevelAndFormat)
{
    QCommandLineParser parser;
    LoggingUtils::AddLoggingOption(parser);
    // The first element stands for the program name and is skipped by the parser. The two options
    // cover both spellings, value as the next argument and value after an equals sign.
    EXPECT_TRUE(LoggingUtils::ConfigureBasicLogging(parser, {"brelo", "--log", "debug", "--format=message"}));
    EXPECT_EQ(log4cplus::DEBUG_LOG_LEVEL, RootLevel());
    EXPECT_EQ("plain\n", LogOnce(Level::Debug, "plain"));
}

// The option's help names full as the default, but without the option the
// pattern is the default one: time, level, logger, message; no file or thread.
TEST(ConfigureBasicLoggingTest, WithoutFormatTheDefaultPattern)
{
    QCommandLineParser parser;
    LoggingUtils::AddLoggingOption(parser);
    LoggingUtils::ConfigureBasicLogging(parser, {"brelo", "--log=warn"});
    // The time varies, so a pattern is matched against the whole output. "ERROR" already fills the
    // five-character level field, hence the single blank after it.
    EXPECT_THAT(LogOnce(Level::Error, "failed"),
                testing::MatchesRegex("[0-9]{2}:[0-9]{2}:[0-9]{2},[0-9]{3} ERROR net - failed\n"));
}

TEST(ConfigureBasicLoggingTest, WithoutOptionsFatalOnly)
{
    QCommandLineParser parser;
    LoggingUtils::AddLoggingOption(parser);
    // "install" is a positional argument, which the parser accepts without an error.
    LoggingUtils::ConfigureBasicLogging(parser, {"brelo", "install"});
    EXPECT_EQ(log4cplus::FATAL_LOG_LEVEL, RootLevel());
}

class ConfigureBasicLoggingDeathTest : public ::testing::Test
{
protected:
    // The threadsafe style runs the test binary afresh for each death test instead of continuing
    // in a plain fork, which would copy only the calling thread.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    // Runs in the child process of a death test. Exit code 42 shows that ConfigureBasicLogging
    // returned, which keeps that outcome apart from its own exits with 0 for help and 1 for an
    // error.
    static void Parse(const QStringList& arguments)
    {
        QCommandLineParser parser;
        // Without this, "--help" would be an unknown option and take the error path.
        parser.addHelpOption();
        LoggingUtils::AddLoggingOption(parser);
        LoggingUtils::ConfigureBasicLogging(parser, arguments);
        std::exit(42);
    }
};

// A command line that does not parse is an error, not a request for help.
TEST_F(ConfigureBasicLoggingDeathTest, ParseErrorPrintsTheErrorAndFails)
{
    // EXPECT_EXIT matches its text against standard error, so these cases also fix where the
    // parser's message is printed.
    EXPECT_EXIT(Parse({"brelo", "--bogus"}), testing::ExitedWithCode(1), "Unknown option 'bogus'");
    EXPECT_EXIT(Parse({"brelo", "--log"}), testing::ExitedWithCode(1), "Missing value after '--log'");
}

TEST_F(ConfigureBasicLoggingDeathTest, HelpExitsWithZero)
{
    EXPECT_EXIT(Parse({"brelo", "--help"}), testing::ExitedWithCode(0), "");
}

TEST_F(ConfigureBasicLoggingDeathTest, ParsedCommandLineReturns)
{
    EXPECT_EXIT(Parse({"brelo", "--log", "info"}), testing::ExitedWithCode(42), "");
}
