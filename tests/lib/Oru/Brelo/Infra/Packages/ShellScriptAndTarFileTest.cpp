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

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using Oru::Brelo::ShellScriptFactory;
using Oru::Brelo::TarFileFactory;
using Oru::Testing::MakeArchive;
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
            names.push_back(fs::relative(entry.path(), folder).string());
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

} // namespace
