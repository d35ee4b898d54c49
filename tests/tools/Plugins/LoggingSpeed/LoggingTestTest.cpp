// The logging-speed test in-process on temporary folders: its command line, paths and directories, the default series' texts, the removal, the front-end and configuration measurements and their failures.
#include "LoggingSpeed/LoggingTest.h"

#include "Oru/Wy/Core/Logging/Log4CPlusLoggerFactory.h"
#include "Oru/Wy/Core/Logging/LoggerManager.h"

#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using Oru::Tools::LoggingSpeed::DirectoryError;
using Oru::Tools::LoggingSpeed::FileWriteError;
using Oru::Tools::LoggingSpeed::LoggingLocations;
using Oru::Tools::LoggingSpeed::LoggingTest;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

const char* const MountAdvice = "\nMount device in read and write\n>mount /media/<name> -o remount,rw\n";

// A command line whose vector lives as long as the object; the program name comes first.
class CommandLine
{
public:
    CommandLine(std::vector<std::string> words) : _words(std::move(words))
    {
        _words.insert(_words.begin(), "logspeed");
        for (std::string& word : _words)
            _pointers.push_back(word.data());
        _pointers.push_back(nullptr);
    }
    int Count() const { return static_cast<int>(_words.size()); }
    char** Vector() { return _pointers.data(); }

private:
    std::vector<std::string> _words;
    std::vector<char*> _pointers;
};

// The whole text against an ECMAScript pattern.
bool Matches(const std::string& text, const std::string& pattern)
{
    return std::regex_match(text, std::regex(pattern));
}

std::string Read(const fs::path& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void InstallBackEnd()
{
    ASSERT_TRUE(oru::logging::LoggingManager::SetFactory(
        std::make_unique<oru::logging::impl_log4cplus::Log4CPlusLoggerFactory>()));
}

// The fixed folders inside a temporary folder: "tmp" and "media" exist, the
// memory card's mount point does not.
class LoggingTestTest : public testing::Test
{
protected:
    LoggingTestTest()
    {
        fs::create_directories(folder.Path() / "tmp");
        fs::create_directories(folder.Path() / "media");
        locations.volatileRawDirectory = (folder.Path() / "tmp/raw-logspeed").string();
        locations.volatileDirectory = (folder.Path() / "tmp/logspeed").string() + "/";
        locations.memoryCard = (folder.Path() / "media/sdcard").string() + "/";
        locations.configurationFile = (folder.Path() / "config/storage-log.cfg").string();
    }

    LoggingTest& Make(std::vector<std::string> words)
    {
        line = std::make_unique<CommandLine>(std::move(words));
        test = std::make_unique<LoggingTest>(line->Count(), line->Vector(), 10, false, locations, out, err);
        return *test;
    }

    // A configuration with the root logger at DEBUG on the file appender AllFile, its file `file`.
    void WriteConfiguration(const std::string& file)
    {
        fs::create_directories(fs::path(locations.configurationFile).parent_path());
        std::ofstream configuration(locations.configurationFile);
        configuration << "log4cplus.rootLogger=DEBUG, AllFile\n"
                      << "log4cplus.appender.AllFile=log4cplus::FileAppender\n";
        if (!file.empty())
            configuration << "log4cplus.appender.AllFile.File=" << file << "\n";
        configuration << "log4cplus.appender.AllFile.layout=log4cplus::PatternLayout\n"
                      << "log4cplus.appender.AllFile.layout.ConversionPattern=%m%n\n";
    }

    Oru::Testing::TemporaryFolder folder{"logspeed"};
    LoggingLocations locations;
    std::ostringstream out;
    std::ostringstream err;
    std::unique_ptr<CommandLine> line;
    std::unique_ptr<LoggingTest> test;
};

struct ParseCase
{
    const char* name;
    std::vector<std::string> words;
    int duration;
    bool verbose;
    std::vector<std::string> directories;
};

} // namespace

// Words without regard to case, one leading hyphen dropped; "duration"
// consumes the next argument whatever it holds; other words are directories.
TEST_F(LoggingTestTest, ParsesTheCommandLine)
{
    const std::vector<ParseCase> cases = {
        {"nothing", {}, 10, false, {}},
        {"duration", {"duration", "3"}, 3, false, {}},
        {"hyphen and case", {"-DURATION", "7s"}, 7, false, {}},
        {"no digits", {"duration", "x"}, 0, false, {}},
        {"duration last", {"duration"}, 10, false, {}},
        {"consumed whatever it holds", {"duration", "verbose"}, 0, false, {}},
        {"verbose", {"Verbose"}, 10, true, {}},
        {"quiet after verbose", {"-verbose", "quiet"}, 10, false, {}},
        {"two hyphens", {"--verbose"}, 10, false, {"-verbose"}},
        {"help words", {"help", "?", "-HELP"}, 10, false, {}},
        {"directories in order", {"a", "-b", "duration", "2", "c"}, 2, false, {"a", "b", "c"}},
    };
    for (const ParseCase& c : cases) {
        LoggingTest& parsed = Make(c.words);
        EXPECT_EQ(c.duration, parsed.GetDuration()) << c.name;
        EXPECT_EQ(c.verbose, parsed.IsVerbose()) << c.name;
        EXPECT_EQ(c.directories, parsed.GetDirectories()) << c.name;
    }
}

// A slash between directory and name unless the directory ends in one; no directory, the name alone.
TEST_F(LoggingTestTest, FilePathsAndExistence)
{
    EXPECT_EQ("f.log", LoggingTest::GetFilePath("", "f.log"));
    EXPECT_EQ("d/f.log", LoggingTest::GetFilePath("d", "f.log"));
    EXPECT_EQ("d/f.log", LoggingTest::GetFilePath("d/", "f.log"));
    EXPECT_TRUE(LoggingTest::IsDirectoryExists(""));
    EXPECT_TRUE(LoggingTest::IsDirectoryExists("."));
    EXPECT_TRUE(LoggingTest::IsDirectoryExists(folder.Path().string()));
    EXPECT_FALSE(LoggingTest::IsDirectoryExists((folder.Path() / "none").string()));
    std::ofstream((folder.Path() / "file").string()) << "x";
    EXPECT_TRUE(LoggingTest::IsDirectoryExists((folder.Path() / "file").string())) << "any kind of entry";
}

// Every missing part is made; the mount point never is, and a part that
// cannot be made fails naming the whole path.
TEST_F(LoggingTestTest, CreatesDirectoriesButNeverTheMountPoint)
{
    LoggingTest& logspeed = Make({});
    const std::string nested = (folder.Path() / "x/y/z").string();
    logspeed.CreateDirectory(nested);
    EXPECT_TRUE(fs::is_directory(nested));

    const std::string onCard = locations.memoryCard + "raw-logspeed";
    try {
        logspeed.CreateDirectory(onCard);
        ADD_FAILURE() << "no DirectoryError";
    } catch (const DirectoryError& e) {
        EXPECT_EQ("Cannot create directory " + onCard, std::string(e.what()));
    }
    EXPECT_FALSE(fs::exists(locations.memoryCard));

    std::ofstream((folder.Path() / "file").string()) << "x";
    const std::string blocked = (folder.Path() / "file/sub").string();
    EXPECT_THROW(logspeed.CreateDirectory(blocked), DirectoryError);
}

// The write check creates or empties the file; a directory in its place fails.
TEST_F(LoggingTestTest, WriteCheckEmptiesTheFileOrFails)
{
    LoggingTest& logspeed = Make({});
    const fs::path user = folder.Path() / "user";
    fs::create_directories(user);
    std::ofstream((user / "LogStorage.log").string()) << "old";
    logspeed.CheckWriteAccess(user.string(), "LogStorage.log");
    EXPECT_EQ("", Read(user / "LogStorage.log"));

    fs::create_directories(user / "taken.log");
    try {
        logspeed.CheckWriteAccess((user / "taken.log").string());
        ADD_FAILURE() << "no FileWriteError";
    } catch (const FileWriteError& e) {
        EXPECT_EQ("Cannot write to " + (user / "taken.log").string(), std::string(e.what()));
    }
}

// Duration 0 without a memory card or configuration: every text of the series
// in order, the failures on standard error, the volatile folders removed.
TEST_F(LoggingTestTest, DefaultSeriesWithoutMemoryCardOrConfiguration)
{
    InstallBackEnd();
    Make({"duration", "x"}).Execute();
    EXPECT_EQ("\nLogging test: raw access (fprintf) on volatile\n"
              "Logging test speed (0 sec) on " + locations.volatileRawDirectory + "/RawLogStorage.log\n"
              "\nWrite speed: 0 msg/sec.\n"
              "\nLogging test: raw access (fprintf) on Memory card\n"
              "\nLogging test: volatile\n"
              "Logging test speed (0 sec) on " + locations.volatileDirectory + "LogStorage.log\n"
              "main, 1 threads started...\n\nWrite speed: 0 msg/sec.\nTotal speed: 0 msg/sec.\n"
              "\nLogging test: memory card\n",
              out.str());
    EXPECT_EQ("Cannot create directory " + locations.memoryCard + "raw-logspeed\n"
              "Cannot create directory " + locations.memoryCard + "logspeed\n"
              "ERROR: cannot find " + locations.configurationFile + "\n",
              err.str());
    EXPECT_TRUE(fs::is_empty(folder.Path() / "tmp")) << "the folders this run made are removed";
    EXPECT_FALSE(fs::exists(locations.memoryCard));
}

// The removal deletes the test's file, but keeps a folder the run did not make and what it holds.
TEST_F(LoggingTestTest, RemovalKeepsAFolderTheRunDidNotMake)
{
    InstallBackEnd();
    fs::create_directories(locations.volatileDirectory);
    std::ofstream(locations.volatileDirectory + "keep") << "mine";
    Make({"duration", "0"}).TestOnVolatile();
    EXPECT_TRUE(fs::exists(locations.volatileDirectory + "keep"));
    EXPECT_FALSE(fs::exists(locations.volatileDirectory + "LogStorage.log"));
}

// Without a logging back end there is no "rootLogger": nothing is measured.
TEST_F(LoggingTestTest, FrontEndWithoutLoggerMeasuresNothing)
{
    Make({"duration", "1"}).Test((folder.Path() / "user").string(), LoggingTest::FileName, false, 1);
    EXPECT_EQ("Logging test speed (1 sec) on " + (folder.Path() / "user/LogStorage.log").string() + "\n", out.str());
    EXPECT_EQ("No rootLogger defined!", err.str());
}

// One second: one dot (or one progress line with verbose), the thread's rate
// and the total; the file is only created, never written.
TEST_F(LoggingTestTest, FrontEndMeasuresOneSecond)
{
    InstallBackEnd();
    const fs::path user = folder.Path() / "user";
    Make({"duration", "1"}).Test(user.string(), LoggingTest::FileName, false, 1);
    EXPECT_TRUE(Matches(out.str(), "Logging test speed \\(1 sec\\) on .*/user/LogStorage\\.log\n"
                                   "main, 1 threads started\\.\\.\\.\n\\.\n"
                                   "Write speed: ([1-9][0-9]*) msg/sec\\.\nTotal speed: \\1 msg/sec\\.\n"))
        << out.str();
    EXPECT_EQ("", Read(user / "LogStorage.log"));

    out.str("");
    Make({"duration", "1", "verbose"}).Test(user.string(), LoggingTest::FileName, false, 1);
    EXPECT_THAT(out.str(), HasSubstr("main, 1 threads started...\n  "));
    EXPECT_TRUE(Matches(out.str(), "[\\s\\S]*\n  [1-9][0-9]* after 1sec\\.\n\nWrite speed: [\\s\\S]*")) << out.str();
}

// The raw test writes its numbered lines and prints its rate in the stream's default format.
TEST_F(LoggingTestTest, RawTestWritesNumberedLines)
{
    const fs::path user = folder.Path() / "raw";
    Make({"duration", "1", "verbose"}).TestRaw(user.string(), LoggingTest::RawFileName, false);
    EXPECT_TRUE(Matches(out.str(), "Logging test speed \\(1 sec\\) on .*/raw/RawLogStorage\\.log\n"
                                   "  [1-9][0-9]* after 1sec\\.\n\nWrite speed: [0-9.e+]+ msg/sec\\.\n"))
        << out.str();
    const std::string written = Read(user / "RawLogStorage.log");
    EXPECT_EQ(0u, written.rfind("Logging message 0\nLogging message 1\n", 0));
}

// The configured appender's file gets the measured messages; it stays after the test.
TEST_F(LoggingTestTest, ConfigurationTestLogsIntoTheConfiguredFile)
{
    InstallBackEnd();
    const fs::path logs = folder.Path() / "logs";
    fs::create_directories(logs);
    WriteConfiguration((logs / "all.log").string());
    Make({"duration", "1"}).TestConfig(locations.configurationFile, 1);
    EXPECT_THAT(out.str(), HasSubstr("\nLogging test with " + locations.configurationFile + "\n"
                                     "Logging test speed (1 sec) on " + (logs / "all.log").string() + "\n"));
    const std::string logged = Read(logs / "all.log");
    EXPECT_EQ(0u, logged.find("Thread id: 1 - Logging message0\nThread id: 1 - Logging message1\n"));
    EXPECT_EQ("", err.str());
}

// Without the appender's file key the write check fails on the empty path, with the mount advice.
TEST_F(LoggingTestTest, ConfigurationWithoutTheFileKeyCannotWrite)
{
    InstallBackEnd();
    WriteConfiguration("");
    Make({"duration", "1"}).TestConfig(locations.configurationFile, 1);
    EXPECT_EQ(std::string("Cannot write to ") + MountAdvice, err.str());
}

// A user directory that cannot be made is reported and the next one is still measured.
TEST_F(LoggingTestTest, UserDirectoryFailureIsReportedAndTheRunGoesOn)
{
    InstallBackEnd();
    std::ofstream((folder.Path() / "file").string()) << "x";
    const std::string blocked = (folder.Path() / "file/sub").string();
    const std::string good = (folder.Path() / "good").string();
    Make({"duration", "0", blocked, good}).Execute();
    EXPECT_EQ("Cannot create directory " + blocked + "\n", err.str());
    EXPECT_THAT(out.str(), HasSubstr("on " + good + "/LogStorage.log\n"));
    EXPECT_TRUE(fs::exists(good + "/LogStorage.log")) << "a user directory is not removed";
}

namespace {

// Throws on the measured messages; records everything else (the exception logger's lines).
class ThrowingLogger : public Oru::Testing::RecordingLogger
{
public:
    void Log(Level level, const std::string& message, const char* file, unsigned int line) override
    {
        if (message.rfind("Thread id:", 0) == 0)
            throw std::runtime_error("appender broken");
        RecordingLogger::Log(level, message, file, line);
    }
};

} // namespace

// An exception in the measuring loop ends the thread: logged, its rate 0.
TEST_F(LoggingTestTest, FailingLoggerEndsTheThreadWithRateZero)
{
    ThrowingLogger logger;
    LoggingTest& logspeed = Make({"duration", "2"});
    long long result = 0;
    logspeed.LibLogExecute(&logger, 1, result);
    EXPECT_EQ(0, result);
    const std::vector<std::string> messages = logger.Messages();
    EXPECT_NE(messages.end(), std::find_if(messages.begin(), messages.end(), [](const std::string& m) {
                  return m.find("appender broken") != std::string::npos;
              }));
    logspeed.Execute(&logger, 1);
    EXPECT_THAT(out.str(), HasSubstr("\nWrite speed: 0 msg/sec.\nTotal speed: 0 msg/sec.\n"));
}
