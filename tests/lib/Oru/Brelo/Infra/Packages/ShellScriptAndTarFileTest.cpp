// Package scripts and archives run by the real sh, zcat and tar: exit statuses, odd paths, hostile members.
#include "Oru/Brelo/Infra/Packages/ShellScript.h"
#include "Oru/Brelo/Infra/Packages/TarFile.h"
#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include "support/NullPendingTasks.h"
#include "support/PackageArchives.h"
#include "support/RecordingLoggerFactory.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <fstream>
#include <string>
#include <vector>

using Oru::Brelo::ShellScriptFactory;
using Oru::Brelo::TarFileFactory;
using Oru::Testing::MakeArchive;
using Oru::Testing::PackFolder;
using Oru::Testing::ReadBytes;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

class ShellScriptAndTarFileTest : public ::testing::Test
{
protected:
    QString Q(const fs::path& path) const { return QString::fromStdString(path.string()); }
    void WriteText(const fs::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    std::vector<std::string> Names(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.push_back(entry.path().lexically_relative(folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    Oru::Testing::TemporaryFolder folder{"oru-scripts"};
    Oru::Testing::RecordingLoggerFactory loggers;
    Oru::Testing::NullPendingTasks tasks;
    Oru::Wy::Qt::Core::ProcessFactory processes{tasks, loggers};
    ShellScriptFactory scripts{processes};
    TarFileFactory archives{processes};
};

// An exit status taken for success, a missing script that passes, or a path split by the shell.
TEST_F(ShellScriptAndTarFileTest, ScriptResultIsItsExitStatus)
{
    const fs::path odd = folder.Path() / "a b;touch injected";
    WriteText(odd, "echo ran > '" + (folder.Path() / "ran").string() + "'\nexit 0\n");
    WriteText(folder.Path() / "three.sh", "exit 3\n");
    EXPECT_TRUE(scripts.Create(Q(odd))->Execute());
    EXPECT_EQ(ReadBytes(folder.Path() / "ran"), "ran\n");
    EXPECT_FALSE(fs::exists(fs::current_path() / "injected"));
    EXPECT_FALSE(scripts.Create(Q(folder.Path() / "three.sh"))->Execute());
    EXPECT_FALSE(scripts.Create(Q(folder.Path() / "missing.sh"))->Execute());
}

// A script that reads its standard input would wait for ever if the input stayed open.
TEST_F(ShellScriptAndTarFileTest, ScriptReadingItsInputEnds)
{
    WriteText(folder.Path() / "read.sh", "cat > /dev/null\n");
    EXPECT_TRUE(scripts.Create(Q(folder.Path() / "read.sh"))->Execute());
}

// Members lost, placed outside the folder, or an archive path interpreted by the shell.
TEST_F(ShellScriptAndTarFileTest, ExtractPlacesMembersUnderTheFolder)
{
    const fs::path archive = folder.Path() / "an archive;$(touch x).tar.gz";
    MakeArchive(archive, folder.Path() / "stage", {{"top.txt", "top"}, {"sub/inner.txt", "inner"}});
    fs::create_directories(folder.Path() / "out");
    EXPECT_TRUE(archives.Create(Q(archive))->ExtractTo(Q(folder.Path() / "out")));
    EXPECT_EQ(ReadBytes(folder.Path() / "out" / "top.txt"), "top");
    EXPECT_EQ(ReadBytes(folder.Path() / "out" / "sub" / "inner.txt"), "inner");
}

// Unpacking into the current folder, or a failure reported as success.
TEST_F(ShellScriptAndTarFileTest, ExtractFailsForAMissingFolderOrABadArchive)
{
    const fs::path archive = folder.Path() / "a.tar.gz";
    MakeArchive(archive, folder.Path() / "stage", {{"top.txt", "top"}});
    EXPECT_FALSE(archives.Create(Q(archive))->ExtractTo(Q(folder.Path() / "none")));
    EXPECT_FALSE(archives.Create(Q(archive))->ExtractTo(QString()));
    WriteText(folder.Path() / "plain.tar.gz", "not a gzip tar");
    fs::create_directories(folder.Path() / "out");
    EXPECT_FALSE(archives.Create(Q(folder.Path() / "plain.tar.gz"))->ExtractTo(Q(folder.Path() / "out")));
    EXPECT_FALSE(archives.Create(Q(folder.Path() / "missing.tar.gz"))->ExtractTo(Q(folder.Path() / "out")));
    EXPECT_TRUE(fs::is_empty(folder.Path() / "out"));
}

struct HostileCase
{
    const char* name;
    const char* member;
};

class HostileArchiveTest : public ShellScriptAndTarFileTest, public ::testing::WithParamInterface<HostileCase>
{
};

// tar strips "/" and skips ".." only after unpacking the rest: nothing may be unpacked at all.
TEST_P(HostileArchiveTest, ArchiveIsRefusedBeforeAnythingIsUnpacked)
{
    const fs::path archive = folder.Path() / "hostile.tar.gz";
    const std::string member = GetParam().member;
    MakeArchive(archive, folder.Path() / "stage", {{"first.txt", "first"}, {"evil", "evil"}},
                {{"evil", member}});
    const fs::path out = folder.Path() / "deep" / "out";
    fs::create_directories(out);
    EXPECT_FALSE(archives.Create(Q(archive))->ExtractTo(Q(out)));
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_FALSE(fs::exists(folder.Path() / "deep" / "evil"));
    const auto warnings = loggers.Get("Process")->MessagesAt(oru::logging::ILogger::Warning);
    EXPECT_THAT(testing::PrintToString(warnings), HasSubstr("a member is absolute or leaves the folder"));
}

INSTANTIATE_TEST_SUITE_P(Members, HostileArchiveTest,
                         ::testing::Values(HostileCase{"Parent", "../evil"}, HostileCase{"Absolute", "/tmp/oru-evil"},
                                           HostileCase{"InnerParent", "sub/../../evil"}),
                         [](const auto& info) { return std::string(info.param.name); });

bool NoStagingLeft(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(Oru::Brelo::TarFile::StagingPrefix, 0) == 0)
            return false;
    }
    return true;
}

mode_t ModeOf(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Captures standard error for one test.
class CapturedError
{
public:
    CapturedError() : _old(std::cerr.rdbuf(_text.rdbuf())) {}
    ~CapturedError() { std::cerr.rdbuf(_old); }
    std::string Text() const { return _text.str(); }

private:
    std::ostringstream _text;
    std::streambuf* _old;
};

struct SpecialMemberCase
{
    const char* name;
    std::function<int(const fs::path&)> make;
    const char* cause;
};

class SpecialMemberTest : public ShellScriptAndTarFileTest, public ::testing::WithParamInterface<SpecialMemberCase>
{
};

// A device node or FIFO of a package placed in the target as it is, by a run as root.
TEST_P(SpecialMemberTest, IsRefusedBeforeAnythingReachesTheFolder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "device nodes are made by root only";
    const fs::path stage = folder.Path() / "stage";
    fs::create_directories(stage);
    WriteText(stage / "first.txt", "first");
    ASSERT_EQ(GetParam().make(stage / "special"), 0);
    const fs::path archive = folder.Path() / "data.tar.gz";
    PackFolder(archive, stage, {"first.txt", "special"});
    const fs::path out = folder.Path() / "out";
    fs::create_directories(out);

    const CapturedError error;
    EXPECT_FALSE(archives.Create(Q(archive))->ExtractTo(Q(out)));
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_EQ(error.Text(), "Refused member special of " + archive.string() + " : " + GetParam().cause + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Members, SpecialMemberTest,
    ::testing::Values(
        SpecialMemberCase{"CharacterDevice", [](const fs::path& path) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 1)); },
                          "a device node"},
        SpecialMemberCase{"BlockDevice", [](const fs::path& path) { return mknod(path.c_str(), S_IFBLK | 0600, makedev(7, 0)); },
                          "a device node"},
        SpecialMemberCase{"Fifo", [](const fs::path& path) { return mkfifo(path.c_str(), 0644); }, "a FIFO"}),
    [](const auto& info) { return std::string(info.param.name); });

// A set-user-ID or set-group-ID file of a package kept as it is, by a run as root.
TEST_F(ShellScriptAndTarFileTest, SetIdBitsAreCleared)
{
    const fs::path stage = folder.Path() / "stage";
    fs::create_directories(stage / "shared");
    WriteText(stage / "shell", "#!/bin/sh\n");
    chmod((stage / "shell").c_str(), 06755);
    chmod((stage / "shared").c_str(), 02775);
    const fs::path archive = folder.Path() / "data.tar.gz";
    PackFolder(archive, stage, {"shell", "shared"});
    const fs::path out = folder.Path() / "out";
    fs::create_directories(out);
    EXPECT_TRUE(archives.Create(Q(archive))->ExtractTo(Q(out)));
    EXPECT_EQ(ModeOf(out / "shell"), 0755u);
    EXPECT_EQ(ModeOf(out / "shared"), 0775u);
}

// A link already in the folder followed by a later archive, out of the folder.
TEST_F(ShellScriptAndTarFileTest, ALinkInTheFolderIsNeverFollowed)
{
    const fs::path outside = folder.Path() / "outside";
    fs::create_directories(outside);
    WriteText(outside / "victim", "victim");
    const fs::path out = folder.Path() / "out";
    fs::create_directories(out);
    fs::create_directory_symlink(outside, out / "link");
    fs::create_symlink(outside / "victim", out / "file-link");

    const fs::path crossing = folder.Path() / "crossing.tar.gz";
    MakeArchive(crossing, folder.Path() / "stage", {{"a.txt", "a"}, {"link/OUTSIDE-2", "outside"}});
    const CapturedError error;
    EXPECT_FALSE(archives.Create(Q(crossing))->ExtractTo(Q(out)));
    EXPECT_EQ(error.Text(), "Refused member link/OUTSIDE-2 of " + crossing.string() + " : " + out.string() +
                                "/link is a link\n");
    EXPECT_FALSE(fs::exists(out / "a.txt"));
    EXPECT_FALSE(fs::exists(outside / "OUTSIDE-2"));

    // A file member takes the place of a link of its name; the link's target stays.
    const fs::path replacing = folder.Path() / "replacing.tar.gz";
    MakeArchive(replacing, folder.Path() / "stage", {{"file-link", "new"}});
    EXPECT_TRUE(archives.Create(Q(replacing))->ExtractTo(Q(out)));
    EXPECT_FALSE(fs::is_symlink(out / "file-link"));
    EXPECT_EQ(ReadBytes(out / "file-link"), "new");
    EXPECT_EQ(ReadBytes(outside / "victim"), "victim");
    EXPECT_TRUE(NoStagingLeft(out));
}

// An archive of "." merged over an earlier installation: earlier files lost, folders not
// updated, or the staging folder left behind.
TEST_F(ShellScriptAndTarFileTest, AnArchiveOfTheCurrentFolderMergesIntoTheFolder)
{
    const fs::path out = folder.Path() / "out";
    fs::create_directories(out / "bin");
    WriteText(out / "bin" / "old", "old");
    WriteText(out / "kept", "kept");
    chmod((out / "bin").c_str(), 0700);
    const fs::path stage = folder.Path() / "stage";
    fs::create_directories(stage / "bin" / "deep");
    WriteText(stage / "bin" / "tool", "tool");
    WriteText(stage / "bin" / "deep" / "x", "x");
    fs::create_symlink("tool", stage / "bin" / "alias");
    chmod((stage / "bin").c_str(), 0755);
    const fs::path archive = folder.Path() / "dot.tar.gz";
    PackFolder(archive, stage, {"."});

    EXPECT_TRUE(archives.Create(Q(archive))->ExtractTo(Q(out)));
    EXPECT_EQ(Names(out), (std::vector<std::string>{"bin", "bin/alias", "bin/deep", "bin/deep/x", "bin/old",
                                                    "bin/tool", "kept"}));
    EXPECT_EQ(fs::read_symlink(out / "bin" / "alias"), "tool");
    EXPECT_EQ(ModeOf(out / "bin"), 0755u);
    EXPECT_TRUE(NoStagingLeft(out));
}

// The archive decompressed whole into the temporary folder (a tmpfs in RAM on the panel).
TEST_F(ShellScriptAndTarFileTest, NoTemporaryCopyOfTheArchiveIsMade)
{
    const fs::path archive = folder.Path() / "a.tar.gz";
    MakeArchive(archive, folder.Path() / "stage", {{"top.txt", "top"}});
    const fs::path out = folder.Path() / "out";
    fs::create_directories(out);
    // A temporary folder that cannot be written: a copy there fails the extraction.
    const char* const old = std::getenv("TMPDIR");
    const std::string saved = old == nullptr ? std::string() : old;
    setenv("TMPDIR", (folder.Path() / "no-such-folder").c_str(), 1);
    const bool extracted = archives.Create(Q(archive))->ExtractTo(Q(out));
    if (old == nullptr)
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", saved.c_str(), 1);
    EXPECT_TRUE(extracted);
    EXPECT_EQ(ReadBytes(out / "top.txt"), "top");
}

} // namespace
