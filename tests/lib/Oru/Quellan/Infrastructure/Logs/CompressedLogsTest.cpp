// The log archive made by Debian's tar from a folder in a temporary folder.
#include "Oru/Quellan/Infrastructure/Logs/CompressedLogs.h"

#include "Oru/Wy/Qt/Core/Files/DirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/FileFactory.h"
#include "Oru/Wy/Core/Threading/PendingTaskFactory.h"
#include "Oru/Wy/Core/Threading/PendingTasks.h"
#include "Oru/Wy/Core/Threading/TimerFactory.h"
#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include "support/RecordingLoggerFactory.h"
#include "support/RecordingProcessFactory.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Oru::Quellan::Infrastructure::CompressedLogs;
using Oru::Testing::Lines;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

// The member names of a gzip tar archive, in archive order.
std::vector<std::string> Listing(const fs::path& archive)
{
    QProcess tar;
    tar.start("tar", {"tzf", QString::fromStdString(archive.string())});
    tar.waitForFinished();
    return Lines(tar.readAllStandardOutput().toStdString());
}

class CompressedLogsTest : public ::testing::Test
{
protected:
    std::string Parent() const { return _folder.Path().string() + "/"; }

    Oru::Testing::TemporaryFolder _folder{"quellan-archive"};
    Oru::Testing::RecordingLoggerFactory _loggers;
    // The registry keeps each child until its end, as the launcher's does.
    Oru::Wy::Core::TimerFactory _timers;
    Oru::Wy::Core::PendingTaskFactory _taskFactory{_timers, _loggers};
    Oru::Wy::Core::PendingTasks _tasks{_taskFactory, _loggers};
    Oru::Wy::Qt::Core::ProcessFactory _processes{_tasks, _loggers};
    Oru::Wy::Qt::Core::FileFactory _files;
    Oru::Wy::Qt::Core::DirectoryFactory _directories{_files, _loggers, _processes};
    CompressedLogs _archive{_files, _directories, _processes, _loggers};
};

// Catches members named by absolute path, a folder left behind, a callback missed, or
// another working folder afterwards.
TEST_F(CompressedLogsTest, PacksTheFolderBelowItsName)
{
    fs::create_directories(_folder.Path() / "t1" / "b");
    std::ofstream(_folder.Path() / "t1" / "a.log") << "a";
    std::ofstream(_folder.Path() / "t1" / "b" / "c.log") << "c";
    int calls = 0;
    _archive.Create(Parent(), "t1", [&] { ++calls; });
    EXPECT_EQ(1, calls);
    auto listing = Listing(_folder.Path() / "t1.tar.gz");
    std::sort(listing.begin(), listing.end());
    EXPECT_THAT(listing, ElementsAre("t1/", "t1/a.log", "t1/b/", "t1/b/c.log"));
    EXPECT_FALSE(fs::exists(_folder.Path() / "t1"));
    EXPECT_EQ(fs::canonical(_folder.Path()), fs::current_path());
}

// Catches a failed tar that leaves a cut archive taken for a good one, or a callback missed.
TEST_F(CompressedLogsTest, FailedTarLeavesNoArchive)
{
    int calls = 0;
    _archive.Create(Parent(), "missing", [&] { ++calls; });
    EXPECT_EQ(1, calls);
    EXPECT_FALSE(fs::exists(_folder.Path() / "missing.tar.gz"));
    EXPECT_FALSE(fs::exists(_folder.Path() / "missing"));
}

// Catches the arguments through a shell, another order, or a child shared between calls.
TEST_F(CompressedLogsTest, EachCallRunsItsOwnTar)
{
    Oru::Testing::RecordingProcessFactory processes;
    CompressedLogs archive(_files, _directories, processes, _loggers);
    fs::create_directories(_folder.Path() / "one");
    int calls = 0;
    archive.Create(Parent(), "one", [&] { ++calls; });
    archive.Create(Parent(), "two", [&] { ++calls; });
    EXPECT_EQ(2, calls);
    ASSERT_EQ(2u, processes.created.size());
    EXPECT_EQ(Oru::Wy::Qt::Core::ProcessForwardOutputMode::Log, processes.created[0].mode);
    const auto& first = processes.created[0].process->started;
    ASSERT_EQ(1u, first.size());
    EXPECT_EQ("tar", first[0].program);
    EXPECT_EQ(QStringList({"czf", "one.tar.gz", "one"}), first[0].arguments);
    EXPECT_EQ(QString::fromStdString(_folder.Path().string()), processes.created[0].process->workingDirectory);
    EXPECT_EQ(QStringList({"czf", "two.tar.gz", "two"}), processes.created[1].process->started.at(0).arguments);
    // The first child was released when the second call stored its own.
    EXPECT_EQ(1, processes.created[0].process.use_count());
}

// A tar child whose wait times out: it ends only when stopped, unless it resists that too.
class HangingProcess : public Oru::Testing::FakeProcess
{
public:
    explicit HangingProcess(bool stoppable) : _stoppable(stoppable) {}

    bool WaitForFinished(int) override { return !IsRunning(); }
    void Stop() override
    {
        ++stops;
        if (_stoppable)
            FakeProcess::Stop();
    }

    int stops = 0;

private:
    const bool _stoppable;
};

class HangingProcessFactory : public Oru::Testing::RecordingProcessFactory
{
public:
    explicit HangingProcessFactory(bool stoppable) : _stoppable(stoppable) {}

    std::shared_ptr<Oru::Wy::Qt::Core::IProcess> Create(Oru::Wy::Qt::Core::ProcessForwardOutputMode) override
    {
        made.push_back(std::make_shared<HangingProcess>(_stoppable));
        return made.back();
    }

    std::vector<std::shared_ptr<HangingProcess>> made;

private:
    const bool _stoppable;
};

// Catches a tar that outlasts its time and whose cut archive stays, or whose folder is
// removed while it still reads it.
TEST_F(CompressedLogsTest, TarThatDoesNotEndIsStoppedAndItsArchiveRemoved)
{
    for (const bool stoppable : {true, false}) {
        HangingProcessFactory processes(stoppable);
        CompressedLogs archive(_files, _directories, processes, _loggers);
        fs::create_directories(_folder.Path() / "slow");
        std::ofstream(_folder.Path() / "slow.tar.gz") << "cut";
        int calls = 0;
        archive.Create(Parent(), "slow", [&] { ++calls; });
        EXPECT_EQ(1, calls);
        ASSERT_EQ(1u, processes.made.size());
        EXPECT_EQ(1, processes.made[0]->stops);
        EXPECT_FALSE(fs::exists(_folder.Path() / "slow.tar.gz")) << stoppable;
        EXPECT_EQ(!stoppable, fs::exists(_folder.Path() / "slow")) << stoppable;
    }
}

} // namespace
