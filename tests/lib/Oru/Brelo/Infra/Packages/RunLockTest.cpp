// The run lock: a second run waits for the first, and a lock in a folder others control is refused.
#include "Oru/Brelo/Infra/Packages/RunLock.h"

#include "support/RecordingLoggerFactory.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <thread>

using Oru::Brelo::RunLock;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Level = oru::logging::ILogger::Level;
namespace fs = std::filesystem;

namespace {

class RunLockTest : public ::testing::Test
{
protected:
    fs::path Lock() const { return folder.Path() / "brelo" / "lock"; }

    Oru::Testing::TemporaryFolder folder{"oru-run-lock"};
    Oru::Testing::RecordingLoggerFactory loggers;
};

// Two runs at once, or a wait that never ends after the first run released the lock.
TEST_F(RunLockTest, SecondRunWaitsForTheFirst)
{
    auto first = std::make_unique<RunLock>(loggers, Lock().string());
    ASSERT_TRUE(first->Acquire());
    EXPECT_THAT(loggers.Get("RunLock")->Messages(), IsEmpty());
    EXPECT_EQ(fs::status(Lock()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // flock locks belong to the open file, so a child stands for the second run.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // The inherited descriptor shares the first lock; a real second run is a new program.
        for (int fd = 3; fd < 1024; ++fd)
            close(fd);
        Oru::Testing::RecordingLoggerFactory childLoggers;
        RunLock second(childLoggers, Lock().string());
        const bool waited = second.Acquire() &&
                            childLoggers.Get("RunLock")->MessagesAt(Level::Info) ==
                                std::vector<std::string>{"Waiting for another brelo run"};
        _exit(waited ? 0 : 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    first.reset();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

// A lock file in a folder that others can change, trusted.
TEST_F(RunLockTest, FolderOpenToOthersIsRefused)
{
    fs::create_directory(Lock().parent_path());
    chmod(Lock().parent_path().c_str(), 0777);
    RunLock lock(loggers, Lock().string());
    EXPECT_FALSE(lock.Acquire());
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_EQ(loggers.Get("RunLock")->MessagesAt(Level::Error).size(), 1u);
    EXPECT_EQ(lock.Problem(), Lock().parent_path().string() + " is open to group or others");
}

// Every run refused on a machine whose /tmp has the usual mode 1777, or a lock
// folder made there that others may enter.
TEST_F(RunLockTest, StickySharedParentIsAccepted)
{
    const fs::path shared = folder.Path() / "tmp";
    fs::create_directory(shared);
    chmod(shared.c_str(), 01777);
    RunLock lock(loggers, (shared / "brelo" / "lock").string());
    EXPECT_TRUE(lock.Acquire()) << lock.Problem();
    EXPECT_TRUE(lock.Problem().empty());
    EXPECT_EQ(fs::status(shared / "brelo").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_THAT(loggers.Get("RunLock")->Messages(), IsEmpty());
}

} // namespace
