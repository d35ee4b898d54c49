// The update-progress watcher on a real file and the real file watcher.
#include "Oru/Quellan/Infrastructure/ProgressUpdate.h"

#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Qt/Core/Files/FileWatcherFactory.h"

#include "support/EventLoop.h"
#include "support/RecordingLoggerFactory.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Oru::Quellan::Infrastructure::ProgressUpdate;
using Oru::Testing::RecordingLoggerFactory;
using Oru::Testing::RunEventLoopFor;
using Oru::Testing::RunEventLoopUntil;
using Oru::Testing::TemporaryFolder;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string Content(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Writes at the start of the file in one call, as the flashing program rewrites it in place.
void WriteInPlace(const std::filesystem::path& path, const std::string& text)
{
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(static_cast<ssize_t>(text.size()), write(fd, text.data(), text.size()));
    close(fd);
}

class ProgressUpdateTest : public ::testing::Test
{
protected:
    ProgressUpdateTest() : _folder("quellan-progress"), _path(_folder.Path() / "progress.txt") {}

    std::unique_ptr<ProgressUpdate> Make()
    {
        auto progress = std::make_unique<ProgressUpdate>(_watchers, _loggers, _path.string());
        QObject::connect(progress.get(), &ProgressUpdate::Progress,
                         [this](const std::string& text) { _texts.push_back(text); });
        return progress;
    }

    // Runs the event loop until `count` texts came, then a little longer for any late one.
    void WaitForTexts(std::size_t count)
    {
        EXPECT_TRUE(RunEventLoopUntil([&] { return _texts.size() >= count; }));
        RunEventLoopFor(std::chrono::milliseconds(200));
    }

    TemporaryFolder _folder;
    const std::filesystem::path _path;
    Oru::Wy::Qt::Core::FileWatcherFactory _watchers;
    RecordingLoggerFactory _loggers;
    std::vector<std::string> _texts;
};

// Catches a start that appends to an old file, reports its own write, or leaves another mode.
TEST_F(ProgressUpdateTest, ConstructionWritesTheInitialTextSilently)
{
    std::ofstream(_path) << "Flashing module 5 of 5, a text longer than the new one\n";
    chmod(_path.c_str(), 0600);
    const auto progress = Make();
    RunEventLoopFor(std::chrono::milliseconds(200));

    EXPECT_EQ("progress\n", Content(_path));
    EXPECT_TRUE(_texts.empty());
    struct stat status {};
    ASSERT_EQ(0, lstat(_path.c_str(), &status));
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(0644u, status.st_mode & 07777);
}

// Catches line breaks kept in the text, a change that is missed, or one that is reported twice.
TEST_F(ProgressUpdateTest, EachChangeEmitsTheTextWithoutLineBreaks)
{
    const auto progress = Make();
    WriteInPlace(_path, "first\nsecond\n");
    WaitForTexts(1);
    EXPECT_THAT(_texts, ElementsAre("firstsecond"));

    _texts.clear();
    ASSERT_EQ(0, truncate(_path.c_str(), 0));
    WaitForTexts(1);
    EXPECT_THAT(_texts, ElementsAre(""));
}

// Catches a start that writes through a planted link into its target, or fails on it.
TEST_F(ProgressUpdateTest, APlantedLinkIsReplacedAndItsTargetKept)
{
    const auto target = _folder.Path() / "target";
    std::ofstream(target) << "keep\n";
    std::filesystem::create_symlink(target, _path);
    const auto progress = Make();

    EXPECT_EQ("keep\n", Content(target));
    EXPECT_FALSE(std::filesystem::is_symlink(_path));
    EXPECT_EQ("progress\n", Content(_path));
    WriteInPlace(_path, "Flashing module 1 of 2\n");
    WaitForTexts(1);
    EXPECT_THAT(_texts, ElementsAre("Flashing module 1 of 2"));
    EXPECT_EQ("keep\n", Content(target));
}

// Catches a notice that reads through a link, or throws, when the file cannot be read.
TEST_F(ProgressUpdateTest, AnUnreadableFileLogsAWarningAndEmitsNothing)
{
    const auto progress = Make();
    const auto target = _folder.Path() / "target";
    std::ofstream(target) << "secret\n";
    std::filesystem::remove(_path);
    std::filesystem::create_symlink(target, _path);
    progress->OnProgressUpdated();
    std::filesystem::remove(_path);
    progress->OnProgressUpdated();

    EXPECT_TRUE(_texts.empty());
    const auto warnings = _loggers.Get("ProgressUpdate")->MessagesAt(oru::logging::ILogger::Warning);
    ASSERT_EQ(2u, warnings.size());
    EXPECT_THAT(warnings[0], HasSubstr(_path.string()));
    EXPECT_THAT(warnings[1], HasSubstr(_path.string()));
}

// Catches a start that passes over a file it could not create.
TEST_F(ProgressUpdateTest, AFolderThatCannotHoldTheFileThrows)
{
    const auto path = _folder.Path() / "missing" / "progress.txt";
    try {
        ProgressUpdate progress(_watchers, _loggers, path.string());
        FAIL() << "no exception";
    } catch (const Oru::Wy::Core::BaseException& e) {
        EXPECT_THAT(e.what(), HasSubstr(path.string()));
    }
}

} // namespace
