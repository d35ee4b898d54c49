// logspeed run as a child process: the default series on its fixed paths inside a private mount namespace, and user directories.
#include "support/ChildProcess.h"
#include "support/PrivateMounts.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The names in a folder.
std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A fresh /tmp and an empty folder at /media shown to the program, and an empty working folder.
class LogSpeedProgramTest : public testing::Test
{
protected:
    LogSpeedProgramTest()
    {
        fs::create_directories(folder.Path() / "media");
        fs::create_directories(work);
    }

    void SetUp() override { ORU_SKIP_WITHOUT_PRIVATE_MOUNTS(); }

    Oru::Testing::ProgramRun RunOnFixedPaths(const std::vector<std::string>& words)
    {
        return Oru::Testing::RunWithPrivateMounts(
            ORU_LOGSPEED, words,
            {tmp.Mount(), {(folder.Path() / "media").string(), "/media"}},
            work.string());
    }

    static void ExpectZero(const Oru::Testing::ProgramRun& run)
    {
        ASSERT_TRUE(run.status.has_value()) << "did not end:\n" << run.output << run.error;
        ASSERT_TRUE(WIFEXITED(*run.status)) << run.error;
        ASSERT_NE(127, WEXITSTATUS(*run.status)) << run.error;
        EXPECT_EQ(0, WEXITSTATUS(*run.status)) << run.error;
    }

    Oru::Testing::TemporaryFolder folder{"logspeed-run"};
    const fs::path work = folder.Path() / "work";
    Oru::Testing::PrivateTmp tmp{"logspeed-tmp"};
};

} // namespace

// No memory card and no configuration: the raw volatile result at once, the
// card's failures and the missing configuration on standard error, status 0;
// the mount point is not created and the volatile folders are gone again.
TEST_F(LogSpeedProgramTest, DefaultSeriesWithoutMemoryCard)
{
    // The checkout's mount point, when it lies under /tmp.
    const std::set<std::string> before = Names(tmp.Path());
    const Oru::Testing::ProgramRun run = RunOnFixedPaths({"duration", "x"});
    ExpectZero(run);
    EXPECT_EQ(0u, run.output.rfind("\nLogging test: raw access (fprintf) on volatile\n"
                                   "Logging test speed (0 sec) on /tmp/raw-logspeed/RawLogStorage.log\n"
                                   "\nWrite speed: 0 msg/sec.\n"
                                   "\nLogging test: raw access (fprintf) on Memory card\n",
                                   0))
        << run.output;
    EXPECT_THAT(run.error, HasSubstr("Cannot create directory /media/sdcard/raw-logspeed\n"));
    EXPECT_THAT(run.error, HasSubstr("Cannot create directory /media/sdcard/logspeed\n"));
    EXPECT_THAT(run.error, HasSubstr("ERROR: cannot find config/storage-log.cfg\n"));
    EXPECT_FALSE(fs::exists(folder.Path() / "media/sdcard"));
    EXPECT_EQ(before, Names(tmp.Path()));
}

// A configuration whose file appender writes under /tmp: the measured messages land there.
TEST_F(LogSpeedProgramTest, ConfigurationTestWritesTheConfiguredFile)
{
    fs::create_directories(tmp / "configured");
    fs::create_directories(work / "config");
    std::ofstream(work / "config/storage-log.cfg") << "log4cplus.rootLogger=DEBUG, AllFile\n"
                                                      "log4cplus.appender.AllFile=log4cplus::FileAppender\n"
                                                      "log4cplus.appender.AllFile.File=/tmp/configured/all.log\n"
                                                      "log4cplus.appender.AllFile.layout=log4cplus::PatternLayout\n"
                                                      "log4cplus.appender.AllFile.layout.ConversionPattern=%m%n\n";
    const Oru::Testing::ProgramRun run = RunOnFixedPaths({"duration", "1"});
    ExpectZero(run);
    EXPECT_THAT(run.output, HasSubstr("\nLogging test with config/storage-log.cfg\n"
                                      "Logging test speed (1 sec) on /tmp/configured/all.log\n"));
    EXPECT_EQ(0u, Read(tmp / "configured/all.log").find("Thread id: 1 - Logging message0\n"));
}

// Catches a checkout without the configuration that logspeed names relative to the folder
// it is started in: started in the checkout, it finds config/storage-log.cfg and measures the
// storage that the file names.
TEST_F(LogSpeedProgramTest, TheCheckoutsConfigurationIsFoundFromItsFolder)
{
    const Oru::Testing::ProgramRun run = Oru::Testing::RunWithPrivateMounts(
        ORU_LOGSPEED, {"duration", "1"},
        {tmp.Mount(), {(folder.Path() / "media").string(), "/media"}}, ORU_SOURCE_DIR);
    ExpectZero(run);
    EXPECT_THAT(run.error, testing::Not(HasSubstr("cannot find")));
    EXPECT_THAT(run.output, HasSubstr("\nLogging test with config/storage-log.cfg\n"
                                      "Logging test speed (1 sec) on /tmp/logspeed-config/LogStorage.log\n"));
}

// Without the appender's file key: the empty path cannot be written, with the mount advice.
TEST_F(LogSpeedProgramTest, ConfigurationWithoutTheFileKey)
{
    fs::create_directories(work / "config");
    std::ofstream(work / "config/storage-log.cfg") << "log4cplus.rootLogger=DEBUG\n";
    const Oru::Testing::ProgramRun run = RunOnFixedPaths({"duration", "0"});
    ExpectZero(run);
    EXPECT_THAT(run.error, HasSubstr("Cannot write to \nMount device in read and write\n"
                                     ">mount /media/<name> -o remount,rw\n"));
}

// A user directory for one second: its path, one dot, the rate, the file left empty.
TEST_F(LogSpeedProgramTest, UserDirectoryForOneSecond)
{
    const fs::path directory = folder.Path() / "ls";
    const Oru::Testing::ProgramRun run = Oru::Testing::RunProgram(ORU_LOGSPEED, {"duration", "1", directory.string()});
    ExpectZero(run);
    EXPECT_EQ(0u, run.output.rfind("Logging test speed (1 sec) on " + (directory / "LogStorage.log").string() +
                                       "\nmain, 1 threads started...\n.\nWrite speed: ",
                                   0))
        << run.output;
    EXPECT_TRUE(fs::exists(directory / "LogStorage.log"));
    EXPECT_EQ("", Read(directory / "LogStorage.log"));
}

// Three seconds show three dots.
TEST_F(LogSpeedProgramTest, ThreeSecondsShowThreeDots)
{
    const Oru::Testing::ProgramRun run =
        Oru::Testing::RunProgram(ORU_LOGSPEED, {"duration", "3", (folder.Path() / "three").string()});
    ExpectZero(run);
    EXPECT_THAT(run.output, HasSubstr("threads started...\n...\nWrite speed: "));
}

// "--verbose" keeps one hyphen and names the folder "-verbose" in the working folder.
TEST_F(LogSpeedProgramTest, TwoHyphensMakeAFolderName)
{
    const Oru::Testing::ProgramRun run =
        Oru::Testing::RunWithPrivateMounts(ORU_LOGSPEED, {"duration", "0", "--verbose"}, {}, work.string());
    ExpectZero(run);
    EXPECT_EQ(0u, run.output.rfind("Logging test speed (0 sec) on -verbose/LogStorage.log\n", 0)) << run.output;
    EXPECT_TRUE(fs::exists(work / "-verbose/LogStorage.log"));
}
