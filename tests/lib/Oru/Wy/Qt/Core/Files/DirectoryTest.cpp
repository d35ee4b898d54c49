// Directories: creation and links, listings and walks, writes, and copies and moves through cp and mv.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Threading/PendingTaskFactory.h"
#include "Oru/Wy/Core/Threading/PendingTasks.h"
#include "Oru/Wy/Qt/Core/Files/Directory.h"
#include "Oru/Wy/Qt/Core/Files/DirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/FileFactory.h"
#include "Oru/Wy/Qt/Core/Files/IFile.h"
#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include "support/EventLoop.h"
#include "support/ExceptionText.h"
#include "support/FakeTimer.h"
#include "support/RecordingLoggerFactory.h"
#include "support/RecordingProcessFactory.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace Oru::Wy::Qt::Core;
using Oru::Testing::FakeProcess;
using Oru::Testing::FakeTimerFactory;
using Oru::Testing::ReadFile;
using Oru::Testing::RecordingLoggerFactory;
using Oru::Testing::RecordingProcessFactory;
using Oru::Testing::RunEventLoopFor;
using Oru::Testing::RunEventLoopUntil;
using Oru::Testing::TemporaryFolder;
using Oru::Testing::WhatOf;
using Oru::Wy::Core::Exception::PreCondition;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using Level = oru::logging::ILogger::Level;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string NoException = "no exception";

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Records the sync flag of every file it makes.
class RecordingFileFactory : public IFileFactory
{
public:
    std::shared_ptr<IFile> Create(const std::string& path, bool sync) override
    {
        made.push_back({path, sync});
        return _files.Create(path, sync);
    }

    std::vector<std::pair<std::string, bool>> made;

private:
    FileFactory _files;
};

std::vector<std::string> NamesOf(const std::vector<std::shared_ptr<IFile>>& files)
{
    std::vector<std::string> names;
    for (const auto& file : files)
        names.push_back(file->Name());
    return names;
}

std::vector<std::string> PathsOf(const std::vector<std::shared_ptr<IDirectory>>& directories)
{
    std::vector<std::string> paths;
    for (const auto& directory : directories)
        paths.push_back(directory->Path());
    return paths;
}

// The outcome of one copy or move: empty until done was called, and how often.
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

class DirectoryTest : public ::testing::Test
{
public:
    std::string PathOf(const std::string& name) const { return (folder.Path() / name).string(); }

    TemporaryFolder folder{"oru-directory"};
    RecordingLoggerFactory loggers;
    RecordingFileFactory files;
    RecordingProcessFactory processes;
    DirectoryFactory directories{files, loggers, processes};
};

// A factory that creates only the last level, or creates nothing.
TEST_F(DirectoryTest, CreateMakesEveryMissingLevel)
{
    const auto directory = directories.Create(PathOf("x/y/z"));
    EXPECT_TRUE(fs::is_directory(PathOf("x/y/z")));
    EXPECT_TRUE(directory->IsValid());
    EXPECT_EQ(directory->Path(), PathOf("x/y/z"));
    EXPECT_EQ(directory->Name(), "z");
    EXPECT_THAT(loggers.Names(), ElementsAre("Directory"));
}

// A relative path taken for the current directory, or created below it.
TEST_F(DirectoryTest, RelativePathThrowsAndCreatesNothing)
{
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.Path().string())));
    EXPECT_EQ(WhatOf<PreCondition>([&] { directories.Create("relative/dir"); }, NoException),
              "PreCondition _directory.isAbsolute() path must be absolute relative/dir");
    EXPECT_FALSE(fs::exists(PathOf("relative")));
}

// A trailing slash or a dotted path that names the directory wrongly.
TEST_F(DirectoryTest, PathAndNameAreClean)
{
    const auto directory = directories.Create(PathOf("a/./b/"));
    EXPECT_EQ(directory->Path(), PathOf("a/b"));
    EXPECT_EQ(directory->Name(), "b");
}

// A directory without a path that acts on the program's current directory.
TEST_F(DirectoryTest, WithoutAPathNothingActsOnTheCurrentDirectory)
{
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.Path().string())));
    WriteText(PathOf("kept.txt"), "kept");
    Directory directory(files, loggers, processes, false);

    EXPECT_FALSE(directory.IsValid());
    EXPECT_EQ(directory.Path(), "");
    EXPECT_EQ(directory.Name(), "");
    EXPECT_THAT(directory.Files(), IsEmpty());
    EXPECT_THAT(directory.SubDirectories(), IsEmpty());
    EXPECT_EQ(WhatOf<PreCondition>([&] { directory.WriteFile("f", "data"); }, NoException),
              "PreCondition IsValid() Directory must be valid");
    EXPECT_FALSE(directory.RemoveRecursively());
    EXPECT_TRUE(fs::exists(PathOf("kept.txt")));

    Outcome moved, copied, treeCopied;
    directory.Move(PathOf("kept.txt"), "moved.txt", moved.Callback());
    directory.Copy({files.Create(PathOf("kept.txt"), false)}, copied.Callback());
    directory.Copy(directories.Create(PathOf("tree")), treeCopied.Callback());
    // An empty callback is simply not called.
    directory.Copy(std::vector<std::shared_ptr<IFile>>{}, {});
    EXPECT_FALSE(moved.result.has_value()) << "done comes from the event loop";
    EXPECT_TRUE(RunEventLoopUntil([&] { return moved.calls && copied.calls && treeCopied.calls; }));
    EXPECT_EQ(moved.result, false);
    EXPECT_EQ(copied.result, false);
    EXPECT_EQ(treeCopied.result, false);
    EXPECT_THAT(processes.created, IsEmpty());

    directory.SetCurrent();
    EXPECT_EQ(QDir::currentPath().toStdString(), folder.Path().string());
}

// Checks in the wrong order, or a file written for an empty name.
TEST_F(DirectoryTest, WriteFileRefusesAnEmptyNameFirst)
{
    Directory pathless(files, loggers, processes, false);
    EXPECT_EQ(WhatOf<PreCondition>([&] { pathless.WriteFile("", "data"); }, NoException),
              "PreCondition !filename.empty() Directory::WriteFile filename is empty");
    const auto directory = directories.Create(PathOf("d"));
    EXPECT_EQ(WhatOf<PreCondition>([&] { directory->WriteFile("", "data"); }, NoException),
              "PreCondition !filename.empty() Directory::WriteFile filename is empty");
    EXPECT_THAT(files.made, IsEmpty());
}

// A directory removed behind the object's back that still takes writes.
TEST_F(DirectoryTest, WriteFileIntoAVanishedDirectoryThrows)
{
    const auto directory = directories.Create(PathOf("gone"));
    fs::remove(PathOf("gone"));
    EXPECT_EQ(WhatOf<PreCondition>([&] { directory->WriteFile("f", "data"); }, NoException),
              "PreCondition IsValid() Directory must be valid");
    EXPECT_FALSE(fs::exists(PathOf("gone")));
}

// A file written beside the directory, appended to, or an absolute name joined to the path.
TEST_F(DirectoryTest, WriteFileReplacesTheWholeContent)
{
    loggers.Get("Directory")->SetLevel(Level::Trace);
    const auto directory = directories.Create(PathOf("d"));
    directory->WriteFile("f.txt", "first, longer content");
    directory->WriteFile("f.txt", "second");
    EXPECT_EQ(ReadFile(PathOf("d/f.txt")), "second");

    fs::create_directory(PathOf("elsewhere"));
    directory->WriteFile(PathOf("elsewhere/other.cfg"), "whole path");
    EXPECT_EQ(ReadFile(PathOf("elsewhere/other.cfg")), "whole path");
    EXPECT_FALSE(fs::exists(PathOf("d") + PathOf("elsewhere/other.cfg")));

    EXPECT_THAT(loggers.Get("Directory")->MessagesAt(Level::Trace),
                ElementsAre("Write content to path " + PathOf("d/f.txt"), "Write content to path " + PathOf("d/f.txt"),
                            "Write content to path " + PathOf("elsewhere/other.cfg")));
}

// A Trace line composed above its level.
TEST_F(DirectoryTest, WriteFileLogsNothingAboveTrace)
{
    loggers.Get("Directory")->SetLevel(Level::Debug);
    directories.Create(PathOf("d"))->WriteFile("f.txt", "x");
    EXPECT_THAT(loggers.Get("Directory")->Records(), IsEmpty());
}

// The sync flag lost between the constructor and the file, or set by the factory.
TEST_F(DirectoryTest, WriteFilePassesTheSyncFlag)
{
    directories.Create(PathOf("plain"))->WriteFile("f", "x");
    Directory synced(files, loggers, processes, PathOf("synced"), true);
    synced.WriteFile("f", "x");
    EXPECT_THAT(files.made, ElementsAre(std::make_pair(PathOf("plain/f"), false),
                                        std::make_pair(PathOf("synced/f"), true)));
}

// The listing fixture: regular files in mixed case, a link to a file, and what is never listed.
class DirectoryListingTest : public DirectoryTest
{
protected:
    void SetUp() override
    {
        fs::create_directory(PathOf("list"));
        WriteText(PathOf("list/B.txt"), "b");
        WriteText(PathOf("list/a.json"), "a");
        WriteText(PathOf("list/c.JSON"), "c");
        WriteText(PathOf("list/.hidden"), "h");
        WriteText(PathOf("list/.hidden.json"), "h");
        ASSERT_EQ(mkfifo(PathOf("list/pipe.json").c_str(), 0600), 0);
        fs::create_symlink(PathOf("list/B.txt"), PathOf("list/link.txt"));
        fs::create_symlink(PathOf("list/none"), PathOf("list/dangling.json"));
        fs::create_directory(PathOf("list/sub.json"));
        WriteText(PathOf("list/sub.json/inner.json"), "i");
        directory = directories.Create(PathOf("list"));
    }

    std::shared_ptr<IDirectory> directory;
};

// Hidden or special files, dangling links or directories listed, or a case-sensitive sort.
TEST_F(DirectoryListingTest, FilesListsRegularFilesAndLinksSortedIgnoringCase)
{
    const auto listed = directory->Files();
    EXPECT_THAT(NamesOf(listed), ElementsAre("a.json", "B.txt", "c.JSON", "link.txt"));
    EXPECT_EQ(listed.front()->FilePath(), PathOf("list/a.json"));
    for (const auto& made : files.made)
        EXPECT_FALSE(made.second) << made.first;
}

struct FilterCase
{
    const char* name;
    const char* filter;
    std::vector<std::string> expected;
};

class DirectoryFilterTest : public DirectoryListingTest, public ::testing::WithParamInterface<FilterCase>
{
};

// A filter matched with case, "*" or an empty filter that differs from Files().
TEST_P(DirectoryFilterTest, FilterRestrictsTheListing)
{
    EXPECT_THAT(NamesOf(directory->Files(GetParam().filter)), ElementsAreArray(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Filters, DirectoryFilterTest,
    ::testing::Values(FilterCase{"Star", "*", {"a.json", "B.txt", "c.JSON", "link.txt"}},
                      FilterCase{"Empty", "", {"a.json", "B.txt", "c.JSON", "link.txt"}},
                      FilterCase{"UpperCaseExtension", "*.JSON", {"a.json", "c.JSON"}},
                      FilterCase{"LowerCaseExtension", "*.json", {"a.json", "c.JSON"}},
                      FilterCase{"OneCharacter", "?.txt", {"B.txt"}}, FilterCase{"NoMatch", "*.cfg", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A tree for the sub-directory listing and the walk: a/b/c with one file in each level.
class DirectoryTreeTest : public DirectoryTest
{
protected:
    void SetUp() override
    {
        fs::create_directories(PathOf("a/b/c"));
        fs::create_directories(PathOf("a/d"));
        fs::create_directories(PathOf("a/.hidden/inner"));
        fs::create_directories(PathOf("target/deep"));
        fs::create_directory_symlink(PathOf("target"), PathOf("a/link"));
        WriteText(PathOf("a/fa.txt"), "a");
        WriteText(PathOf("a/b/fb.txt"), "b");
        WriteText(PathOf("a/b/c/fc.txt"), "c");
        WriteText(PathOf("a/.hidden/inner/fh.txt"), "h");
        WriteText(PathOf("target/deep/ft.txt"), "t");
        root = directories.Create(PathOf("a"));
    }

    std::shared_ptr<IDirectory> root;
};

// A link to a directory listed or entered, a hidden directory entered, or a child before its parent.
TEST_F(DirectoryTreeTest, SubDirectoriesListsTheWholeTreeWithoutLinks)
{
    const auto paths = PathsOf(root->SubDirectories());
    EXPECT_THAT(paths, UnorderedElementsAre(PathOf("a/b"), PathOf("a/b/c"), PathOf("a/d")));
    const auto at = [&](const std::string& path) { return std::find(paths.begin(), paths.end(), path); };
    EXPECT_LT(at(PathOf("a/b")), at(PathOf("a/b/c")));
}

// A directory or file reported twice, files of a sub-directory missed, or the own files first.
TEST_F(DirectoryTreeTest, WalkReportsEachDirectoryBeforeItsFilesAndTheOwnFilesLast)
{
    fs::remove_all(PathOf("a/d"));
    std::vector<std::string> events;
    root->Walk([&](const std::shared_ptr<IFile>& file) { events.push_back("file " + file->Name()); },
               [&](const std::shared_ptr<IDirectory>& directory) { events.push_back("directory " + directory->Name()); });
    EXPECT_THAT(events, ElementsAre("directory b", "file fb.txt", "directory c", "file fc.txt", "file fa.txt"));
}

// A callback's exception swallowed by the walk.
TEST_F(DirectoryTreeTest, WalkEndsWithTheCallbacksException)
{
    int files = 0;
    EXPECT_THROW(root->Walk([&](const std::shared_ptr<IFile>&) { ++files; },
                            [](const std::shared_ptr<IDirectory>&) { throw std::runtime_error("stop"); }),
                 std::runtime_error);
    EXPECT_EQ(files, 0);
}

// A tree left behind, or a second removal of a gone directory taken for a failure.
TEST_F(DirectoryTreeTest, RemoveRecursivelyRemovesEverythingAndAcceptsAGoneDirectory)
{
    EXPECT_TRUE(root->RemoveRecursively());
    EXPECT_FALSE(fs::exists(PathOf("a")));
    EXPECT_TRUE(fs::exists(PathOf("target/deep/ft.txt"))) << "the link's target is not the tree's";
    EXPECT_TRUE(root->RemoveRecursively());
}

// The working directory left unchanged.
TEST_F(DirectoryTreeTest, SetCurrentChangesTheWorkingDirectory)
{
    root->SetCurrent();
    EXPECT_EQ(QDir::currentPath().toStdString(), PathOf("a"));
}

// The link constructor: what it replaces, what it keeps, what it refuses.
class DirectoryLinkTest : public DirectoryTest
{
protected:
    void SetUp() override
    {
        fs::create_directory(PathOf("real"));
        WriteText(PathOf("real/r.txt"), "r");
        fs::create_directory(PathOf("other"));
    }
};

// No link made, or a link to a relative target.
TEST_F(DirectoryLinkTest, MissingPathBecomesALinkToTheAbsoluteTarget)
{
    const auto directory = directories.CreateLink(PathOf("made"), PathOf("real"));
    EXPECT_TRUE(fs::is_symlink(PathOf("made")));
    EXPECT_EQ(fs::read_symlink(PathOf("made")), PathOf("real"));
    EXPECT_EQ(directory->Path(), PathOf("made"));
    EXPECT_THAT(NamesOf(directory->Files()), ElementsAre("r.txt"));
}

// An existing link replaced, or the checks of the target run before it is kept.
TEST_F(DirectoryLinkTest, ExistingLinkIsKeptWhateverItPointsTo)
{
    fs::create_directory_symlink(PathOf("other"), PathOf("made"));
    EXPECT_NO_THROW(directories.CreateLink(PathOf("made"), PathOf("missing")));
    EXPECT_NO_THROW(directories.CreateLink(PathOf("made"), "relative"));
    EXPECT_EQ(fs::read_symlink(PathOf("made")), PathOf("other"));
}

// A real directory or a file at the path that survives, or stands beside the link.
TEST_F(DirectoryLinkTest, DirectoryOrFileAtThePathIsReplaced)
{
    fs::create_directories(PathOf("dir/inner"));
    WriteText(PathOf("dir/inner/f.txt"), "f");
    WriteText(PathOf("file"), "f");
    directories.CreateLink(PathOf("dir"), PathOf("real"));
    directories.CreateLink(PathOf("file"), PathOf("real"));
    EXPECT_EQ(fs::read_symlink(PathOf("dir")), PathOf("real"));
    EXPECT_EQ(fs::read_symlink(PathOf("file")), PathOf("real"));
    EXPECT_TRUE(fs::exists(PathOf("real/r.txt")));
}

struct LinkRefusal
{
    const char* name;
    const char* link;
    const char* expected;
};

class DirectoryLinkRefusalTest : public DirectoryLinkTest, public ::testing::WithParamInterface<LinkRefusal>
{
};

// A refused link that already removed the directory at the path, or a text naming the link.
TEST_P(DirectoryLinkRefusalTest, RefusedLinkLeavesTheDirectoryUntouched)
{
    fs::create_directory(PathOf("kept"));
    WriteText(PathOf("kept/k.txt"), "k");
    const std::string link = GetParam().link[0] == '/' ? PathOf(GetParam().link + 1) : GetParam().link;
    EXPECT_EQ(WhatOf<PreCondition>([&] { directories.CreateLink(PathOf("kept"), link); }, NoException),
              GetParam().expected + PathOf("kept"));
    EXPECT_EQ(ReadFile(PathOf("kept/k.txt")), "k");
    EXPECT_FALSE(fs::is_symlink(PathOf("kept")));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, DirectoryLinkRefusalTest,
    ::testing::Values(LinkRefusal{"Relative", "real", "PreCondition source.isAbsolute() link must be absolute "},
                      LinkRefusal{"Missing", "/missing", "PreCondition source.exists() link must exist "}),
    [](const auto& info) { return std::string(info.param.name); });

// A relative place for the link taken as relative to the current directory.
TEST_F(DirectoryLinkTest, RelativePathIsRefused)
{
    EXPECT_EQ(WhatOf<PreCondition>([&] { directories.CreateLink("made", PathOf("real")); }, NoException),
              "PreCondition _directory.isAbsolute() path must be absolute made");
}

// The children's commands as the recording factory sees them.
struct CommandCase
{
    const char* name;
    std::function<void(IDirectory& target, DirectoryTest& test, const std::function<void(bool)>& done)> act;
    const char* program;
    std::vector<std::string> arguments;
};

class DirectoryCommandTest : public DirectoryTest, public ::testing::WithParamInterface<CommandCase>
{
protected:
    QStringList Expected() const
    {
        QStringList arguments;
        for (const auto& argument : GetParam().arguments) {
            std::string expanded = argument;
            // "<x>" stands for the path of x in the temporary folder.
            if (!expanded.empty() && expanded.front() == '<')
                expanded = PathOf(expanded.substr(1, expanded.size() - 2));
            arguments.append(QString::fromStdString(expanded));
        }
        return arguments;
    }
};

// A wrong argument vector, a child registered with the time-out, or an exit code misread.
TEST_P(DirectoryCommandTest, RunsTheCommandAndReportsItsExitCode)
{
    const auto target = directories.Create(PathOf("target dir"));
    fs::create_directory(PathOf("source tree"));
    for (const int exitCode : {0, 1, -1}) {
        Outcome outcome;
        processes.created.clear();
        GetParam().act(*target, *this, outcome.Callback());
        ASSERT_EQ(processes.created.size(), 1u);
        const auto& creation = processes.created.front();
        EXPECT_EQ(creation.mode, ProcessForwardOutputMode::None);
        EXPECT_TRUE(creation.workingDirectory.isEmpty());
        EXPECT_FALSE(creation.withTimeOut);
        ASSERT_EQ(creation.process->started.size(), 1u);
        EXPECT_EQ(creation.process->started.front().program.toStdString(), GetParam().program);
        EXPECT_EQ(creation.process->started.front().arguments, Expected());
        EXPECT_FALSE(outcome.result.has_value());
        creation.process->Finish(exitCode);
        EXPECT_EQ(outcome.result, exitCode == 0) << exitCode;
        EXPECT_EQ(outcome.calls, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DirectoryCommandTest,
    ::testing::Values(
        CommandCase{"Move",
                    [](IDirectory& target, DirectoryTest&, const std::function<void(bool)>& done) {
                        target.Move("/tmp/f.txt", "g.txt", done);
                    },
                    "mv",
                    {"-f", "/tmp/f.txt", "<target dir/g.txt>"}},
        CommandCase{"CopyFiles",
                    [](IDirectory& target, DirectoryTest&, const std::function<void(bool)>& done) {
                        FileFactory files;
                        target.Copy({files.Create("/srv/one;two.txt", false), files.Create("/srv/-three", false)},
                                    done);
                    },
                    "cp",
                    {"-f", "-P", "/srv/one;two.txt", "/srv/-three", "<target dir>"}},
        CommandCase{"CopyNoFiles",
                    [](IDirectory& target, DirectoryTest&, const std::function<void(bool)>& done) {
                        target.Copy(std::vector<std::shared_ptr<IFile>>{}, done);
                    },
                    "cp",
                    {"-f", "-P", "<target dir>"}},
        CommandCase{"CopyTree",
                    [](IDirectory& target, DirectoryTest& test, const std::function<void(bool)>& done) {
                        target.Copy(test.directories.Create(test.PathOf("source tree")), done);
                    },
                    "cp",
                    {"-rf", "<source tree>", "<target dir>"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A move of a relative source that starts a child, or runs in the current directory.
TEST_F(DirectoryTest, MoveRefusesARelativeSourceBeforeAnyChild)
{
    const auto target = directories.Create(PathOf("target"));
    Outcome outcome;
    EXPECT_EQ(WhatOf<PreCondition>([&] { target->Move("rel/f.txt", "g.txt", outcome.Callback()); }, NoException),
              "PreCondition source.isAbsolute() source must be absolute rel/f.txt");
    EXPECT_THAT(processes.created, IsEmpty());
    RunEventLoopFor(20ms);
    EXPECT_EQ(outcome.calls, 0);
}

// A child that cannot start and never reports, or reports twice.
TEST_F(DirectoryTest, ChildThatCannotStartGivesFalseOnce)
{
    processes.prepare = [](FakeProcess& process) { process.starts = false; };
    const auto target = directories.Create(PathOf("target"));
    Outcome outcome;
    target->Move("/tmp/f.txt", "g.txt", outcome.Callback());
    EXPECT_TRUE(RunEventLoopUntil([&] { return outcome.calls > 0; }));
    EXPECT_EQ(outcome.result, false);
    processes.created.front().process->Finish(0);
    RunEventLoopFor(20ms);
    EXPECT_EQ(outcome.calls, 1);
}

// A second copy that silences the first one's callback, or a callback that needs its directory.
TEST_F(DirectoryTest, EveryChildCallsItsOwnCallbackAlsoAfterTheDirectoryIsGone)
{
    auto target = directories.Create(PathOf("target"));
    Outcome first, second;
    target->Copy(std::vector<std::shared_ptr<IFile>>{}, first.Callback());
    target->Copy(std::vector<std::shared_ptr<IFile>>{}, second.Callback());
    target.reset();
    ASSERT_EQ(processes.created.size(), 2u);
    processes.created[1].process->Finish(0);
    processes.created[0].process->Finish(2);
    EXPECT_EQ(first.result, false);
    EXPECT_EQ(second.result, true);
}

// Through the interface: a derived class's IsValid and Path decide the write check and the targets.
class RedirectedDirectory : public Directory
{
public:
    RedirectedDirectory(IFileFactory& files, Oru::Wy::Core::ILoggerFactory& loggers, IProcessFactory& processes,
                        std::string path)
        : Directory(files, loggers, processes, false), _path(std::move(path))
    {
    }

    bool IsValid() override { return true; }
    std::string Path() override { return _path; }

private:
    std::string _path;
};

// Operations that call the base's own IsValid or Path, so a derived directory cannot redirect them.
TEST_F(DirectoryTest, OperationsReachIsValidAndPathThroughTheInterface)
{
    fs::create_directory(PathOf("drive"));
    RedirectedDirectory directory(files, loggers, processes, PathOf("drive"));
    directory.WriteFile(PathOf("drive/w.txt"), "w");
    EXPECT_EQ(ReadFile(PathOf("drive/w.txt")), "w");

    directory.Move("/tmp/f.txt", "g.txt", {});
    directory.Copy(std::vector<std::shared_ptr<IFile>>{}, {});
    ASSERT_EQ(processes.created.size(), 2u);
    EXPECT_EQ(processes.created[0].process->started.front().arguments.last().toStdString(), PathOf("drive/g.txt"));
    EXPECT_EQ(processes.created[1].process->started.front().arguments.last().toStdString(), PathOf("drive"));
    // An empty callback is not called when the child ends.
    processes.created[0].process->Finish(0);
}

// The real cp and mv through the real process factory and registry.
class DirectoryChildTest : public DirectoryTest
{
protected:
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    bool Wait(const Outcome& outcome) { return RunEventLoopUntil([&] { return outcome.calls > 0; }, 20s); }

    FakeTimerFactory timers;
    Oru::Wy::Core::PendingTaskFactory pendingTaskFactory{timers, loggers};
    Oru::Wy::Core::PendingTasks registry{pendingTaskFactory, loggers};
    ProcessFactory realProcesses{registry, loggers};
    DirectoryFactory realDirectories{files, loggers, realProcesses};
};

// Blanks or shell characters in paths that split or run a command.
TEST_F(DirectoryChildTest, MoveHandlesBlanksAndShellCharacters)
{
    const auto target = realDirectories.Create(PathOf("with blank"));
    WriteText(PathOf("src;x y.txt"), "moved");
    Outcome outcome;
    target->Move(PathOf("src;x y.txt"), "g.txt", outcome.Callback());
    ASSERT_TRUE(Wait(outcome));
    EXPECT_EQ(outcome.result, true);
    EXPECT_EQ(ReadFile(PathOf("with blank/g.txt")), "moved");
    EXPECT_FALSE(fs::exists(PathOf("src;x y.txt")));
    EXPECT_FALSE(fs::exists(PathOf("x y.txt")));
}

// A failing mv reported as success.
TEST_F(DirectoryChildTest, MoveOfAMissingFileGivesFalse)
{
    const auto target = realDirectories.Create(PathOf("target"));
    Outcome outcome;
    target->Move(PathOf("missing.txt"), "g.txt", outcome.Callback());
    ASSERT_TRUE(Wait(outcome));
    EXPECT_EQ(outcome.result, false);
}

// Files copied in part, or a quote in a name that breaks the command.
TEST_F(DirectoryChildTest, CopyOfFilesArrivesWhole)
{
    const auto target = realDirectories.Create(PathOf("target"));
    const std::string big(1 << 20, 'x');
    WriteText(PathOf("it's \"one\".txt"), big);
    WriteText(PathOf("two $(echo).txt"), "two");
    Outcome outcome;
    target->Copy({files.Create(PathOf("it's \"one\".txt"), false), files.Create(PathOf("two $(echo).txt"), false)},
                 outcome.Callback());
    ASSERT_TRUE(Wait(outcome));
    EXPECT_EQ(outcome.result, true);
    EXPECT_EQ(ReadFile(PathOf("target/it's \"one\".txt")), big);
    EXPECT_EQ(ReadFile(PathOf("target/two $(echo).txt")), "two");
}

// A link in the list copied as the file it points to, which may be one the reader of the
// copy must not see.
TEST_F(DirectoryChildTest, CopyOfALinkCopiesTheLink)
{
    const auto target = realDirectories.Create(PathOf("target"));
    WriteText(PathOf("secret.txt"), "secret");
    fs::create_symlink(PathOf("secret.txt"), PathOf("planted.log"));
    Outcome outcome;
    target->Copy({files.Create(PathOf("planted.log"), false)}, outcome.Callback());
    ASSERT_TRUE(Wait(outcome));
    EXPECT_EQ(outcome.result, true);
    EXPECT_TRUE(fs::is_symlink(PathOf("target/planted.log")));
    EXPECT_EQ(fs::read_symlink(PathOf("target/planted.log")), PathOf("secret.txt"));
}

// A tree copied flat or without its deeper levels.
TEST_F(DirectoryChildTest, CopyOfATreeArrivesWhole)
{
    const auto target = realDirectories.Create(PathOf("target"));
    fs::create_directories(PathOf("tree one/inner"));
    WriteText(PathOf("tree one/top.txt"), "top");
    WriteText(PathOf("tree one/inner/deep.txt"), "deep");
    Outcome outcome;
    target->Copy(realDirectories.Create(PathOf("tree one")), outcome.Callback());
    ASSERT_TRUE(Wait(outcome));
    EXPECT_EQ(outcome.result, true);
    EXPECT_EQ(ReadFile(PathOf("target/tree one/top.txt")), "top");
    EXPECT_EQ(ReadFile(PathOf("target/tree one/inner/deep.txt")), "deep");
}

// cp without files taken for a success.
TEST_F(DirectoryChildTest, CopyOfNoFilesGivesFalse)
{
    const auto target = realDirectories.Create(PathOf("target"));
    Outcome outcome;
    target->Copy(std::vector<std::shared_ptr<IFile>>{}, outcome.Callback());
    ASSERT_TRUE(Wait(outcome));
    EXPECT_EQ(outcome.result, false);
}

// A long copy dropped by the registry's time-out, killed with its directory, or never reported.
TEST_F(DirectoryChildTest, CopyOutlivesItsDirectoryAndHasNoTimeOut)
{
    ASSERT_EQ(mkfifo(PathOf("pipe").c_str(), 0600), 0);
    // Read and write: the open does not wait for cp, and cp reads until this end closes;
    // close-on-exec, so that cp does not hold a writing end itself.
    const int writer = ::open(PathOf("pipe").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    Outcome outcome;
    {
        const auto target = realDirectories.Create(PathOf("target"));
        target->Copy({files.Create(PathOf("pipe"), false)}, outcome.Callback());
    }
    for (std::size_t index = 0; index < timers.Count(); ++index) {
        const auto timer = timers.Timer(index);
        EXPECT_FALSE(timer && timer->Fire()) << "a time-out was started";
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RunEventLoopFor(100ms);
    EXPECT_EQ(outcome.calls, 0);

    ASSERT_EQ(::write(writer, "through the pipe", 16), 16);
    ::close(writer);
    ASSERT_TRUE(Wait(outcome));
    EXPECT_EQ(outcome.result, true);
    EXPECT_EQ(ReadFile(PathOf("target/pipe")), "through the pipe");
}

} // namespace
