// The file watcher: in-place rewrites and deletions signal; missing files and recreations do not.
#include "Oru/Wy/Qt/Core/Files/FileWatcherFactory.h"
#include "Oru/Wy/Qt/Core/Files/IFileWatcher.h"

#include "support/EventLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace Oru::Wy::Qt::Core;
using Oru::Testing::RunEventLoopFor;
using Oru::Testing::RunEventLoopUntil;
using Oru::Testing::TemporaryFolder;
using namespace std::chrono_literals;

namespace {

// Long enough for a notification that was going to come to come.
constexpr auto QuietPeriod = 300ms;

class FileWatcherTest : public ::testing::Test
{
protected:
    std::filesystem::path PathOf(const std::string& name) const { return folder.Path() / name; }

    void Rewrite(const std::string& name, const std::string& text) const
    {
        std::ofstream(PathOf(name), std::ios::binary | std::ios::trunc) << text;
    }

    // A watcher whose signals are counted in `changes`.
    std::shared_ptr<IFileWatcher> Watch(const std::string& path)
    {
        auto watcher = factory.Create(path);
        QObject::connect(watcher.get(), &IFileWatcher::FileChanged, [this] { ++changes; });
        return watcher;
    }

    TemporaryFolder folder{"oru-watcher"};
    FileWatcherFactory factory;
    int changes = 0;
};

// An in-place rewrite (open, truncate, write, close) that goes unnoticed.
TEST_F(FileWatcherTest, InPlaceRewriteSignals)
{
    Rewrite("progress.txt", "10");
    const auto watcher = Watch(PathOf("progress.txt").string());
    RunEventLoopFor(50ms);
    EXPECT_EQ(changes, 0);
    Rewrite("progress.txt", "20");
    EXPECT_TRUE(RunEventLoopUntil([this] { return changes > 0; }));
}

// A deletion that goes unnoticed, or a watch that comes back on its own.
TEST_F(FileWatcherTest, DeletionSignalsAndARecreatedFileIsNotWatched)
{
    Rewrite("progress.txt", "10");
    const auto watcher = Watch(PathOf("progress.txt").string());
    std::filesystem::remove(PathOf("progress.txt"));
    ASSERT_TRUE(RunEventLoopUntil([this] { return changes > 0; }));
    RunEventLoopFor(QuietPeriod);
    const int afterDeletion = changes;
    Rewrite("progress.txt", "20");
    Rewrite("progress.txt", "30");
    RunEventLoopFor(QuietPeriod);
    EXPECT_EQ(changes, afterDeletion);
}

// A missing file that is watched once it appears.
TEST_F(FileWatcherTest, FileMissingAtCreationNeverSignals)
{
    const auto watcher = Watch(PathOf("later.txt").string());
    Rewrite("later.txt", "10");
    Rewrite("later.txt", "20");
    RunEventLoopFor(QuietPeriod);
    EXPECT_EQ(changes, 0);
}

// A folder's notifications taken for the file's.
TEST_F(FileWatcherTest, FolderNeverSignals)
{
    const auto watcher = Watch(folder.Path().string());
    Rewrite("inside.txt", "10");
    std::filesystem::remove(PathOf("inside.txt"));
    RunEventLoopFor(QuietPeriod);
    EXPECT_EQ(changes, 0);
}

// A path made absolute on the way in.
TEST_F(FileWatcherTest, GetFilePathIsThePathAsGiven)
{
    EXPECT_EQ(factory.Create("relative/progress.txt")->GetFilePath(), "relative/progress.txt");
    EXPECT_EQ(factory.Create(PathOf("x").string())->GetFilePath(), PathOf("x").string());
}

} // namespace
