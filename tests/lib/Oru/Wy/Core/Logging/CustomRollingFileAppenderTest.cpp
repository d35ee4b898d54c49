// Rollover of the custom rolling file appender and the mode of the file it reopens.
#include "Oru/Wy/Core/Logging/CustomRollingFileAppender.h"
#include "Oru/Wy/Core/Logging/Log4CPlusLoggerFactory.h"

#include "Log4CPlusTesting.h"

#include <log4cplus/configurator.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using oru::logging::impl_log4cplus::Log4CPlusLoggerFactory;
using Oru::Testing::Exists;
using Oru::Testing::ReadFile;

namespace {

// log4cplus raises any smaller maximum to its minimum of 200 KiB.
constexpr long maximumSize = 200 * 1024;
// 99 characters and the newline of the "%m%n" layout.
const std::string record(99, 'r');
constexpr long recordSize = 100;

class CustomRollingFileAppenderTest : public ::testing::Test
{
protected:
    // Configures the logger "roll" from a property file that names the
    // appender by its registered class name.
    log4cplus::Logger Configure(const char* append)
    {
        Log4CPlusLoggerFactory registration;
        std::istringstream properties("log4cplus.logger.roll=TRACE, R\n"
                                      "log4cplus.additivity.roll=false\n"
                                      "log4cplus.appender.R=oru::logging::impl_log4cplus::CustomRollingFileAppender\n"
                                      "log4cplus.appender.R.File=" +
                                      Path() +
                                      "\n"
                                      "log4cplus.appender.R.MaxFileSize=200KB\n"
                                      "log4cplus.appender.R.MaxBackupIndex=2\n"
                                      "log4cplus.appender.R.Append=" +
                                      append +
                                      "\n"
                                      "log4cplus.appender.R.layout=log4cplus::PatternLayout\n"
                                      "log4cplus.appender.R.layout.ConversionPattern=%m%n\n");
        log4cplus::PropertyConfigurator configurator(properties);
        configurator.configure();
        log4cplus::Logger logger = log4cplus::Logger::getInstance("roll");
        EXPECT_EQ(1u, logger.getAllAppenders().size());
        return logger;
    }

    static void Write(log4cplus::Logger& logger, long count, const std::string& text = record)
    {
        for (long i = 0; i < count; ++i)
            logger.forcedLog(log4cplus::INFO_LOG_LEVEL, text, __FILE__, __LINE__);
    }

    // Another writer of the same file, such as a second process.
    void AppendFromOutside(const std::string& text)
    {
        std::ofstream file(Path(), std::ios::app | std::ios::binary);
        file << text;
    }

    std::string Path(const char* suffix = "") const
    {
        return _folder.filePath(QString("app.log") + suffix).toStdString();
    }

private:
    QTemporaryDir _folder;
};

} // namespace

// The write that crosses the maximum is followed at once by a rollover; the
// write that only reaches it is not.
TEST_F(CustomRollingFileAppenderTest, RollsOverRightAfterTheWriteThatCrossesTheMaximum)
{
    log4cplus::Logger logger = Configure("true");
    Write(logger, maximumSize / recordSize);
    EXPECT_EQ(static_cast<size_t>(maximumSize), ReadFile(Path()).size());
    EXPECT_FALSE(Exists(Path(".1")));

    Write(logger, 1);
    EXPECT_EQ(static_cast<size_t>(maximumSize + recordSize), ReadFile(Path(".1")).size());
    EXPECT_EQ("", ReadFile(Path()));

    Write(logger, 1, "next");
    EXPECT_EQ("next\n", ReadFile(Path()));
}

// After a rollover with Append true the fresh file is in append mode: a write
// lands after what another writer appended instead of overwriting it.
TEST_F(CustomRollingFileAppenderTest, AppendReopensTheFreshFileInAppendMode)
{
    log4cplus::Logger logger = Configure("true");
    Write(logger, maximumSize / recordSize + 1);
    ASSERT_TRUE(Exists(Path(".1")));
    AppendFromOutside("EXTERNAL\n");
    Write(logger, 1, "after");
    EXPECT_EQ("EXTERNAL\nafter\n", ReadFile(Path()));
}

// With Append false the fresh file stays opened truncated, as with log4cplus's
// own rolling appender: the appender writes at its own position.
TEST_F(CustomRollingFileAppenderTest, NoAppendKeepsTheFreshFileTruncated)
{
    log4cplus::Logger logger = Configure("false");
    Write(logger, maximumSize / recordSize + 1);
    ASSERT_TRUE(Exists(Path(".1")));
    AppendFromOutside("EXTERNAL\n");
    Write(logger, 1, "after");
    EXPECT_EQ("after\nAL\n", ReadFile(Path()));
}

// Backups move up by one at each rollover and the one beyond the maximum index goes.
TEST_F(CustomRollingFileAppenderTest, BackupsShiftUpToTheMaximumIndex)
{
    log4cplus::Logger logger = Configure("true");
    const long perFile = maximumSize / recordSize + 1;
    Write(logger, perFile - 1);
    Write(logger, 1, std::string(99, '1'));
    Write(logger, perFile - 1);
    Write(logger, 1, std::string(99, '2'));
    Write(logger, perFile - 1);
    Write(logger, 1, std::string(99, '3'));
    EXPECT_EQ(std::string(99, '3') + "\n", ReadFile(Path(".1")).substr(maximumSize));
    EXPECT_EQ(std::string(99, '2') + "\n", ReadFile(Path(".2")).substr(maximumSize));
    EXPECT_FALSE(Exists(Path(".3")));
}

// Built directly, the appender opens its file for appending as log4cplus's own does.
TEST_F(CustomRollingFileAppenderTest, DirectConstructionAppendsToAnExistingFile)
{
    Oru::Testing::WriteFile(Path(), "old\n");
    log4cplus::SharedAppenderPtr appender(
        new oru::logging::impl_log4cplus::CustomRollingFileAppender(Path(), maximumSize, 1));
    appender->setLayout(std::make_unique<log4cplus::PatternLayout>("%m%n"));
    log4cplus::Logger logger = log4cplus::Logger::getInstance("direct");
    logger.addAppender(appender);
    Write(logger, 1, "new");
    EXPECT_EQ("old\nnew\n", ReadFile(Path()));
}
