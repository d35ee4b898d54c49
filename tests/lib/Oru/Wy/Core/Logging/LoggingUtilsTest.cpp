// Configuration file lookup, configuration from property files, start banners and the flush after a crash.
#include "Oru/Wy/Core/Logging/LoggingUtils.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/BasicConfigurator.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Logging/LoggerManager.h"
#include "Oru/Wy/Core/Logging/QtMessageHandler.h"

#include "Log4CPlusTesting.h"

#include <log4cplus/logger.h>

#include <gtest/gtest.h>

#include <cstdlib>

using Oru::Testing::Exists;
using Oru::Testing::ReadFile;
using Oru::Testing::WriteFile;
using Oru::Wy::Core::LoggingUtils;
using Oru::Wy::Core::Version;

namespace {

// Asks the process-wide manager, so the result is null until a test has configured logging.
oru::logging::ILogger* Logger(const std::string& name)
{
    return oru::logging::LoggingManager::GetLoggerPtr(name);
}

// A property file with one custom rolling appender on the root logger.
std::string RootFileConfiguration(const std::string& file, const char* level = "TRACE")
{
    // With this pattern an Info event of "net" is written as "INFO|net|text", which is the form
    // the tests compare.
    return std::string("log4cplus.rootLogger=") + level +
           ", MAIN\n"
           "log4cplus.appender.MAIN=oru::logging::impl_log4cplus::CustomRollingFileAppender\n"
           "log4cplus.appender.MAIN.File=" +
           file +
           "\n"
           "log4cplus.appender.MAIN.Append=true\n"
           "log4cplus.appender.MAIN.layout=log4cplus::PatternLayout\n"
           "log4cplus.appender.MAIN.layout.ConversionPattern=%p|%c|%m%n\n";
}

// Two outputs: FIRST on the root, SECOND on "net" (which also reaches FIRST).
std::string TwoFileConfiguration(const std::string& folder, const char* rootLevel = "TRACE")
{
    // The root level is a parameter while "net" keeps its own TRACE, so "net" still accepts events
    // when the root is OFF.
    std::string text =
        std::string("log4cplus.rootLogger=") + rootLevel + ", FIRST\nlog4cplus.logger.net=TRACE, SECOND\n";
    for (const char* name : {"FIRST", "SECOND"}) {
        const std::string prefix = std::string("log4cplus.appender.") + name;
        // Append=true keeps the earlier text when an output is reopened. The flush test needs
        // this, as it expects the line logged before the flush to be there still.
        text += prefix + "=log4cplus::FileAppender\n" + prefix + ".File=" + folder + "/" + name + ".log\n" + prefix +
                ".Append=true\n" + prefix + ".layout=log4cplus::PatternLayout\n" + prefix +
                ".layout.ConversionPattern=%p|%c|%m%n\n";
    }
    return text;
}

} // namespace

// Nothing may read or write the fixed folders unless a test asks for them.
TEST(LoggingUtilsFoldersTest, DefaultsAreTheFixedFolders)
{
    // The fixture's TearDown goes back to default-made folders, so these values hold whether this
    // test runs before or after those that use the fixture.
    const LoggingUtils::ConfigFolders folders = LoggingUtils::GetConfigFolders();
    EXPECT_EQ("./config/", folders.local);
    EXPECT_EQ("/opt/oru/oru-pmx-wyn/share/config/", folders.product);
    EXPECT_EQ("/usr/share/config/", folders.system);
    // Only an existence check: the system path is given back unchecked.
    EXPECT_EQ("/usr/share/config/oru-test-no-such-log.cfg", LoggingUtils::locateConfigFile("oru-test-no-such-log.cfg"));
}

// Gives the tests a suite name of their own. The base makes the temporary folder current, which is
// why a relative "config/..." path ends up inside it.
class LoggingUtilsTest : public Oru::Testing::ConfigFoldersTest
{
};

TEST_F(LoggingUtilsTest, LocatesLocalThenProductThenSystemUnchecked)
{
    const struct
    {
        bool local, product, system;
        const char* expectedFolder;
    } cases[] = {
        {true, false, true, "./config/"},   {true, true, true, "./config/"},  {false, true, true, "product"},
        {false, true, false, "product"},    {false, false, true, "system"},
        // Neither of the first two: the system path whether it exists or not.
        {false, false, false, "system"},
    };
    int index = 0;
    for (const auto& c : cases) {
        // All cases share the same folders, so each gets a file name of its own. Otherwise a file
        // left by an earlier case could answer the lookup of a later one.
        const std::string name = "case" + std::to_string(index++) + "-log.cfg";
        if (c.local)
            WriteFile("config/" + name, "");
        if (c.product)
            WriteFile(Root() + "/product/" + name, "");
        if (c.system)
            WriteFile(Root() + "/system/" + name, "");
        const std::string folder = c.expectedFolder;
        // A local hit comes back as a relative path, the other two as full paths below the
        // temporary root.
        const std::string expected =
            folder == "./config/" ? "./config/" + name : Root() + "/" + folder + "/" + name;
        EXPECT_EQ(expected, LoggingUtils::locateConfigFile(name)) << name;
    }
}

TEST_F(LoggingUtilsTest, FileExistsReadsUtf8)
{
    // The name holds two characters outside ASCII, so the check succeeds only if the path is
    // converted in the same way for writing and for looking up.
    WriteFile(Root() + "/Größe.cfg", "");
    EXPECT_TRUE(LoggingUtils::FileExists(Root() + "/Größe.cfg"));
    EXPECT_FALSE(LoggingUtils::FileExists(Root() + "/Grosse.cfg"));
}

// The file names the custom appender, which must be registered before log4cplus
// reads the file, and ${HOME} in a value is the home directory.
TEST_F(LoggingUtilsTest, ConfiguresFromTheLocalFileWithCustomAppenderAndHome)
{
    // HOME is replaced before the configuration, since the value is expanded when the file is
    // read, and put back once the statements have run.
    const QByteArray home = qgetenv("HOME");
    ASSERT_EQ(0, ::setenv("HOME", Root().c_str(), 1));
    WriteFile("config/brelo-log.cfg", RootFileConfiguration("${HOME}/brelo.log", "INFO"));
    // This second file names another output. That output must not appear, because the local file
    // is found first and is the only one read.
    WriteFile(Root() + "/system/brelo-log.cfg", RootFileConfiguration(Root() + "/system.log"));
    LoggingUtils::ConfigureLogging("brelo-log.cfg", "BRELO");

    ORU_LOG_INFO(Logger("net"), "module " << 3 << " up");
    // "net" has no level of its own in this file and takes INFO from the root, so this statement
    // leaves no line.
    ORU_LOG_DEBUG(Logger("net"), "below the level");
    qputenv("HOME", home);
    EXPECT_EQ("INFO|net|module 3 up\n", ReadFile(Root() + "/brelo.log"));
    EXPECT_FALSE(Exists(Root() + "/system.log"));
}

// A variable that is not set stays in the value as written.
TEST_F(LoggingUtilsTest, UnsetVariableStaysAsWritten)
{
    ASSERT_EQ(0, ::unsetenv("ORU_TEST_UNSET_VARIABLE"));
    // The file stands in the product folder only, so configuration also goes through the second
    // step of the lookup.
    WriteFile(Root() + "/product/quellan-log.cfg",
              RootFileConfiguration(Root() + "/${ORU_TEST_UNSET_VARIABLE}.log"));
    LoggingUtils::ConfigureLogging("quellan-log.cfg", "QUELLAN");
    ORU_LOG_ERROR(Logger("ui"), "shown");
    EXPECT_EQ("ERROR|ui|shown\n", ReadFile(Root() + "/${ORU_TEST_UNSET_VARIABLE}.log"));
}

// Without a file anywhere the program still gets loggers and Qt's messages are
// still taken from standard error.
TEST_F(LoggingUtilsTest, NoFileAnywhereStillInstallsTheBackEnd)
{
    testing::internal::CaptureStderr();
    LoggingUtils::ConfigureLogging("missing-log.cfg", "MISSING");
    oru::logging::ILogger* logger = Logger("main");
    ASSERT_NE(nullptr, logger);
    // No output is configured, so this only has to pass without failing.
    ORU_LOG_FATAL(logger, "nowhere to go");
    // Installing null returns the handler that was in place and restores Qt's default, so one call
    // both checks the handler and removes it.
    EXPECT_EQ(&Oru::Wy::Core::qtMessageHandler, qInstallMessageHandler(nullptr));
    const std::string errors = testing::internal::GetCapturedStderr();
    // The lookup falls back to the system path without checking it, so that is the path the error
    // text must name.
    EXPECT_NE(std::string::npos, errors.find(Root() + "/system/missing-log.cfg")) << errors;
}

class LogApplicationStartTest : public LoggingUtilsTest
{
protected:
    void SetUp() override
    {
        // The base must run first: it creates the config folder and makes its parent current, and
        // the next write relies on both.
        LoggingUtilsTest::SetUp();
        // The root is off: the banner is written whatever the levels.
        WriteFile("config/app-log.cfg", TwoFileConfiguration(Root(), "OFF"));
        LoggingUtils::ConfigureLogging("app-log.cfg", "APP");
    }
    std::string Output(const char* name) const { return ReadFile(Root() + "/" + name + ".log"); }

    // A line of 80 equals signs as the pattern writes it, with an empty logger name between the
    // bars. The restart line has the same 80 characters, and "WARN||" and the line break add the 7
    // counted in the first test.
    const std::string _rule = "WARN||" + std::string(80, '=') + "\n";
    const std::string _restart =
        "WARN||========================= First log after restart ==============================\n";
};

TEST_F(LogApplicationStartTest, FiveLinesOnceToEveryOutput)
{
    LoggingUtils::LogApplicationStart("1.4.0.7", "brelo", "BRELO");
    const std::string expected =
        _rule + _restart + _rule + "WARN||brelo starting\n" + "WARN||brelo BRELO version: 1.4.0.7\n";
    // "net" also passes its events on to FIRST, so a banner sent through both loggers would stand
    // there twice. Equality with one copy in each file rules that out.
    EXPECT_EQ(expected, Output("FIRST"));
    EXPECT_EQ(expected, Output("SECOND"));
    EXPECT_EQ(80u + 7u, _restart.size());
}

// An empty version drops the whole version line, which leaves four of the five lines.
TEST_F(LogApplicationStartTest, NoVersionLineWithoutVersion)
{
    LoggingUtils::LogApplicationStart("", "quellan", "QUELLAN");
    EXPECT_EQ(_rule + _restart + _rule + "WARN||quellan starting\n", Output("FIRST"));
}

// The component is written between two blanks, so an empty one leaves both of them before
// "version:".
TEST_F(LogApplicationStartTest, EmptyComponentLeavesTwoBlanks)
{
    LoggingUtils::LogApplicationStart("2.0", "quellan", "");
    EXPECT_EQ(_rule + _restart + _rule + "WARN||quellan starting\nWARN||quellan  version: 2.0\n", Output("SECOND"));
}

class LogQtVersionTest : public ::testing::Test
{
protected:
    // Capturing starts after the configuration, so the result holds only what LogQtVersion writes
    // to standard output. No configuration folders are needed, as the level and the pattern are
    // passed directly.
    std::string Run(oru::logging::ILogger::Level level)
    {
        LoggingUtils::ConfigureBasicLogging(level, "%p|%c|%m%n");
        testing::internal::CaptureStdout();
        LoggingUtils::LogQtVersion(Version(5, 15, 2, 0));
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(LogQtVersionTest, CompiledAndRuntimeVersions)
{
    EXPECT_EQ("INFO|version|Qt compiled Version: 5.15.2.0\nINFO|version|Qt runtime Version: " +
                  Version::Parse(qVersion()).ToString() + "\n",
              Run(oru::logging::ILogger::Info));
}

TEST_F(LogQtVersionTest, NothingAboveInfo)
{
    // Both lines are logged at Info, so a Warning threshold drops them.
    EXPECT_EQ("", Run(oru::logging::ILogger::Warning));
}

// No back end is installed here, so the logger is null and the log statements skip it.
TEST(LogQtVersionWithoutBackEndTest, NothingWithoutLogger)
{
    testing::internal::CaptureStdout();
    LoggingUtils::LogQtVersion(Version(5, 15, 2, 0));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

// After the flush every output carries the note, and loggers taken before
// still reach the reopened outputs.
TEST_F(LoggingUtilsTest, FlushRestartsEveryOutputAndKeepsLoggers)
{
    WriteFile("config/app-log.cfg", TwoFileConfiguration(Root()));
    LoggingUtils::ConfigureLogging("app-log.cfg", "APP");
    // Taken before the flush on purpose: the same pointer must stay valid and reach the reopened
    // files.
    oru::logging::ILogger* net = Logger("net");
    ORU_LOG_INFO(net, "before");

    LoggingUtils::FlushLogging("app-log.cfg", "Signal 11");
    ORU_LOG_INFO(net, "after");
    EXPECT_EQ(net, Logger("net"));
    // Each line stands once in both files. The note reaches SECOND too, although that output hangs
    // on "net" and not on the root, and "after" is not doubled in FIRST by the second
    // configuration.
    const std::string expected = "INFO|net|before\nWARN||Signal 11 : Logs flushed and restarted\nINFO|net|after\n";
    EXPECT_EQ(expected, ReadFile(Root() + "/FIRST.log"));
    EXPECT_EQ(expected, ReadFile(Root() + "/SECOND.log"));
    // The flush must leave Qt's messages routed to the logging as well. The call also takes the
    // handler out again.
    EXPECT_EQ(&Oru::Wy::Core::qtMessageHandler, qInstallMessageHandler(nullptr));
}

// The flush takes the file the lookup finds now.
TEST_F(LoggingUtilsTest, FlushReadsTheFileAgain)
{
    WriteFile("config/app-log.cfg", RootFileConfiguration(Root() + "/old.log"));
    LoggingUtils::ConfigureLogging("app-log.cfg", "APP");
    // The same file now names another output, so the note and the later warning must both go to
    // new.log.
    WriteFile("config/app-log.cfg", RootFileConfiguration(Root() + "/new.log"));
    LoggingUtils::FlushLogging("app-log.cfg", "restart");
    ORU_LOG_WARNING(Logger("main"), "later");
    // Nothing was logged before the flush, so any text here would mean that the note went to the
    // old output. ReadFile gives an empty text for an absent file too.
    EXPECT_EQ("", ReadFile(Root() + "/old.log"));
    EXPECT_EQ("WARN||restart : Logs flushed and restarted\nWARN|main|later\n", ReadFile(Root() + "/new.log"));
}
