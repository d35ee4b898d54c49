// The first USB drive: folders under a media folder in a temporary folder, with scripted free space.
#include "Oru/Quellan/Infrastructure/FileSystem/FirstUsbDrive.h"

#include "Oru/Quellan/Domain/QuellanException.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Qt/Core/Files/FileFactory.h"
#include "Oru/Wy/Qt/Core/Files/IFile.h"
#include "Oru/Wy/Core/Threading/PendingTaskFactory.h"
#include "Oru/Wy/Core/Threading/PendingTasks.h"
#include "Oru/Wy/Core/Threading/TimerFactory.h"
#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include "support/EventLoop.h"
#include "support/ExceptionText.h"
#include "support/RecordingLoggerFactory.h"
#include "support/RecordingProcessFactory.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Oru::Quellan::Domain::QuellanException;
using Oru::Quellan::Infrastructure::FirstUsbDrive;
using Oru::Testing::ReadFile;
using Oru::Testing::RunEventLoopUntil;
using Oru::Testing::WhatOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Level = oru::logging::ILogger::Level;
namespace fs = std::filesystem;

constexpr std::int64_t MB = 1048576;

// The outcome of one copy or move: empty until the callback came, and how often.
struct Outcome
{
    std::function<void(bool)> Callback()
    {
        return [this](bool passed) {
            result = passed;
            ++calls;
        };
    }

    std::optional<bool> result;
    int calls = 0;
};

class FirstUsbDriveTest : public ::testing::Test
{
protected:
    FirstUsbDriveTest() { fs::create_directories(Media()); }

    fs::path Media() const { return _folder.Path() / "media"; }
    std::string PathOf(const std::string& drive) const { return (Media() / drive).string(); }
    // A drive folder with that many free bytes.
    void Plug(const std::string& name, std::int64_t free)
    {
        fs::create_directories(Media() / name);
        _free[PathOf(name)] = free;
    }
    // The drives in the order in which the file system lists them.
    std::vector<std::string> ListingOrder() const
    {
        std::vector<std::string> names;
        for (const QString& name : QDir(QString::fromStdString(Media().string()))
                                       .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted))
            names.push_back(name.toStdString());
        return names;
    }
    FirstUsbDrive Drive(Oru::Wy::Qt::Core::IProcessFactory& processes)
    {
        return FirstUsbDrive(_files, _loggers, processes, Media().string() + "/",
                             [this](const QString& path) {
                                 const auto found = _free.find(path.toStdString());
                                 return found == _free.end() ? std::int64_t{0} : found->second;
                             });
    }
    std::vector<std::string> DebugLines() { return _loggers.Get("Directory")->MessagesAt(Level::Debug); }

    Oru::Testing::TemporaryFolder _folder{"quellan-usb"};
    Oru::Testing::RecordingLoggerFactory _loggers;
    // The registry keeps each child until its end, as the launcher's does.
    Oru::Wy::Core::TimerFactory _timers;
    Oru::Wy::Core::PendingTaskFactory _taskFactory{_timers, _loggers};
    Oru::Wy::Core::PendingTasks _tasks{_taskFactory, _loggers};
    Oru::Wy::Qt::Core::ProcessFactory _realProcesses{_tasks, _loggers};
    Oru::Testing::RecordingProcessFactory _processes;
    Oru::Wy::Qt::Core::FileFactory _files;
    std::map<std::string, std::int64_t> _free;
};

// Catches the SD card taken for a drive, a case-blind skip, hidden or read-only folders
// taken, or a path with a trailing slash.
TEST_F(FirstUsbDriveTest, FirstDriveIsTheFirstListedCandidate)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> folders;
        std::string expected;
    };
    const Case cases[] = {
        {"only the SD card", {"sdcard"}, ""},
        {"SD card and a key", {"sdcard", "KEY"}, "KEY"},
        {"upper-case SD card", {"SDCARD"}, "SDCARD"},
        {"hidden", {".hidden"}, ""},
        {"nothing", {}, ""},
    };
    for (const auto& c : cases) {
        fs::remove_all(Media());
        fs::create_directories(Media());
        for (const auto& folder : c.folders)
            Plug(folder, 0);
        auto drive = Drive(_processes);
        EXPECT_EQ(!c.expected.empty(), drive.IsValid()) << c.name;
        EXPECT_EQ(c.expected.empty() ? "" : PathOf(c.expected), drive.Path()) << c.name;
    }
    fs::remove_all(Media());
    auto drive = Drive(_processes);
    EXPECT_FALSE(drive.IsValid()) << "no media folder";
}

// Catches a write with nothing checked, a message with a cut or wrapped count, a drive
// kept selected after a failed check, or bytes written after one.
TEST_F(FirstUsbDriveTest, WriteChecksRoomFirst)
{
    struct Case
    {
        const char* name;
        std::int64_t free;
        std::int64_t size;
        std::string message;
    };
    const Case cases[] = {
        {"one megabyte short", MB, 2 * MB, "Not enough space on usb drive KEY 1048576<2097152"},
        {"no free byte", 0, 1, "No usb drive"},
        {"above 4 GiB", 5368709120, 5368709121, "Not enough space on usb drive KEY 5368709120<5368709121"},
    };
    for (const auto& c : cases) {
        Plug("KEY", c.free);
        auto drive = Drive(_processes);
        EXPECT_EQ(c.message, WhatOf<QuellanException>([&] { drive.CheckAvailable(c.size); }, "no exception"))
            << c.name;
        EXPECT_TRUE(drive.Directory::Path().empty()) << c.name;
    }
    Plug("KEY", MB);
    auto drive = Drive(_processes);
    const QByteArray content(static_cast<int>(2 * MB), 'x');
    EXPECT_EQ("Not enough space on usb drive KEY 1048576<2097152",
              WhatOf<QuellanException>([&] { drive.WriteFile("big.bin", content); }, "no exception"));
    EXPECT_FALSE(fs::exists(Media() / "KEY" / "big.bin"));
    EXPECT_THAT(ListingOrder(), ElementsAre("KEY"));

    fs::remove_all(Media() / "KEY");
    EXPECT_EQ("No usb drive", WhatOf<QuellanException>([&] { drive.WriteFile("a.bin", "a"); }, "no exception"));
}

// Catches a write onto the first drive although it lacks room, or a Path that follows the
// selected drive instead of the first one.
TEST_F(FirstUsbDriveTest, WriteLandsOnTheFirstDriveWithRoom)
{
    Plug("A", 0);
    Plug("B", 0);
    const auto order = ListingOrder();
    ASSERT_EQ(2u, order.size());
    _free[PathOf(order[0])] = 100;
    _free[PathOf(order[1])] = 10 * MB;
    auto drive = Drive(_processes);
    const QByteArray content(static_cast<int>(MB), 'x');
    drive.WriteFile("one.bin", content);
    EXPECT_EQ(std::string(content.constData(), content.size()), ReadFile(Media() / order[1] / "one.bin"));
    EXPECT_FALSE(fs::exists(Media() / order[0] / "one.bin"));
    EXPECT_EQ(PathOf(order[0]), drive.Path());
    // A small write stays on the drive selected last, which still has room.
    drive.WriteFile("small.bin", "s");
    EXPECT_TRUE(fs::exists(Media() / order[1] / "small.bin"));
}

// Catches a copy onto the first drive although it lacks room, a copy not checked for the
// files' whole size, or a link copied as its target.
TEST_F(FirstUsbDriveTest, CopyChecksRoomAndCopiesOntoTheDriveWithIt)
{
    Plug("A", 0);
    Plug("B", 0);
    const auto order = ListingOrder();
    _free[PathOf(order[0])] = 100;
    _free[PathOf(order[1])] = 1000;
    fs::create_directories(_folder.Path() / "source");
    std::ofstream(_folder.Path() / "source" / "one.log") << std::string(80, '1');
    std::ofstream(_folder.Path() / "source" / "two.log") << std::string(60, '2');
    fs::create_symlink(_folder.Path() / "source" / "one.log", _folder.Path() / "source" / "link.log");
    auto drive = Drive(_realProcesses);
    const auto one = _files.Create((_folder.Path() / "source" / "one.log").string(), false);
    const auto two = _files.Create((_folder.Path() / "source" / "two.log").string(), false);
    const auto link = _files.Create((_folder.Path() / "source" / "link.log").string(), false);

    Outcome outcome;
    drive.Copy({one, two, link}, outcome.Callback());
    ASSERT_TRUE(RunEventLoopUntil([&] { return outcome.calls > 0; }));
    EXPECT_EQ(true, outcome.result);
    EXPECT_EQ(1, outcome.calls);
    EXPECT_EQ(std::string(80, '1'), ReadFile(Media() / order[1] / "one.log"));
    EXPECT_EQ(std::string(60, '2'), ReadFile(Media() / order[1] / "two.log"));
    EXPECT_TRUE(fs::is_symlink(Media() / order[1] / "link.log"));
    EXPECT_TRUE(fs::is_empty(Media() / order[0]));

    _free[PathOf(order[1])] = 139;
    _free[PathOf(order[0])] = 10;
    Outcome refused;
    EXPECT_EQ("Not enough space on usb drive " + order[0] + " 10<140",
              WhatOf<QuellanException>([&] { drive.Copy({one, two}, refused.Callback()); }, "no exception"));
    Oru::Testing::RunEventLoopFor(std::chrono::milliseconds(50));
    EXPECT_EQ(0, refused.calls);
}

// Catches a failed cp reported as success.
TEST_F(FirstUsbDriveTest, FailedCopyIsReported)
{
    Plug("KEY", MB);
    auto drive = Drive(_processes);
    Outcome outcome;
    drive.Copy({_files.Create("/nowhere/a.log", false)}, outcome.Callback());
    ASSERT_EQ(1u, _processes.created.size());
    const auto& started = _processes.created[0].process->started;
    ASSERT_EQ(1u, started.size());
    EXPECT_EQ("cp", started[0].program);
    EXPECT_EQ(QStringList({"-f", "-P", "/nowhere/a.log", QString::fromStdString(PathOf("KEY"))}), started[0].arguments);
    _processes.created[0].process->Finish(1);
    EXPECT_EQ(false, outcome.result);
    EXPECT_EQ(1, outcome.calls);
}

// Catches a move onto the first drive although it lacks room, a missing source that starts
// a child, or a callback that comes twice or never.
TEST_F(FirstUsbDriveTest, MoveGoesOntoTheDriveWithRoom)
{
    _loggers.Get("Directory")->SetLevel(Level::Debug);
    Plug("A", 0);
    Plug("B", 0);
    const auto order = ListingOrder();
    _free[PathOf(order[0])] = 10;
    _free[PathOf(order[1])] = MB;
    const fs::path source = _folder.Path() / "archive.tar.gz";
    std::ofstream(source) << std::string(100, 'a');
    auto drive = Drive(_realProcesses);

    Outcome missing;
    drive.Move((_folder.Path() / "missing.tar.gz").string(), "x.tar.gz", missing.Callback());
    EXPECT_EQ(false, missing.result);
    EXPECT_EQ(1, missing.calls);
    EXPECT_THAT(DebugLines(), ElementsAre("Impossible to read " + (_folder.Path() / "missing.tar.gz").string()));

    Outcome moved;
    drive.Move(source.string(), "moved.tar.gz", moved.Callback());
    ASSERT_TRUE(RunEventLoopUntil([&] { return moved.calls > 0; }));
    EXPECT_EQ(true, moved.result);
    EXPECT_EQ(std::string(100, 'a'), ReadFile(Media() / order[1] / "moved.tar.gz"));
    EXPECT_FALSE(fs::exists(source));

    std::ofstream(source) << std::string(100, 'a');
    _free[PathOf(order[1])] = 10;
    Outcome full;
    drive.Move(source.string(), "full.tar.gz", full.Callback());
    EXPECT_EQ(false, full.result);
    EXPECT_EQ("Not usb drive with 100 free bytes.", DebugLines().back());
    EXPECT_TRUE(fs::exists(source));
}

// Catches free space reported for a folder that is gone, or none for a writable volume.
TEST_F(FirstUsbDriveTest, StorageFreeBytesOfTheVolume)
{
    EXPECT_GT(FirstUsbDrive::StorageFreeBytes(QString::fromStdString(Media().string())), 0);
    EXPECT_EQ(0, FirstUsbDrive::StorageFreeBytes(QString::fromStdString((Media() / "unplugged").string())));
}

} // namespace
