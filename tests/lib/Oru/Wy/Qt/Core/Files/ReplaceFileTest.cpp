// Replacing a file's content through a temporary file, and in place over a mounted file.
#include "Oru/Wy/Qt/Core/Files/ReplaceFile.h"

#include "Oru/Wy/Core/BaseException.h"

#include "support/FailingFileSync.h"
#include "support/PrivateMounts.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Oru::Testing::FailingFileSync;
using Oru::Testing::ReadFile;
using Oru::Testing::TemporaryFolder;
using Oru::Wy::Core::BaseException;
using Oru::Wy::Qt::Core::ReplaceFile;

namespace {

mode_t ModeOf(const fs::path& path)
{
    struct stat status{};
    EXPECT_EQ(0, ::lstat(path.c_str(), &status));
    return status.st_mode & 07777;
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ReplaceFileTest : public ::testing::Test
{
protected:
    TemporaryFolder folder{"replace-file"};
    fs::path Path() const { return folder.Path() / "settings.cfg"; }
};

// Catches a replacement that appends, leaves its temporary file, or creates a missing file
// with other rights than a new file gets.
TEST_F(ReplaceFileTest, CreatesAndReplacesWithoutLeavingTheTemporaryFile)
{
    ReplaceFile(Path().string(), "first, longer text");
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(0666 & ~mask, ModeOf(Path()));
    ReplaceFile(Path().string(), "second");
    EXPECT_EQ("second", ReadFile(Path()));
    EXPECT_EQ(std::vector<std::string>{"settings.cfg"}, Names(folder.Path()));
}

// Catches a replacement that resets the original's rights.
TEST_F(ReplaceFileTest, KeepsTheOriginalsMode)
{
    std::ofstream(Path()) << "old";
    fs::permissions(Path(), fs::perms(0640));
    ReplaceFile(Path().string(), "new");
    EXPECT_EQ(0640u, ModeOf(Path()));
}

// Catches a failed sync that is ignored or that damages the old content.
TEST_F(ReplaceFileTest, FailedSyncThrowsAndLeavesTheOldFileWhole)
{
    std::ofstream(Path()) << "old bytes\n";
    const FailingFileSync sync(EIO);
    try {
        ReplaceFile(Path().string(), "new", sync);
        ADD_FAILURE() << "no exception";
    } catch (const BaseException& e) {
        EXPECT_EQ("Impossible to replace file " + Path().string() + " : " + std::strerror(EIO), e.what());
    }
    EXPECT_EQ(1, sync.calls);
    EXPECT_EQ("old bytes\n", ReadFile(Path()));
    EXPECT_EQ(std::vector<std::string>{"settings.cfg"}, Names(folder.Path()));
}

// Catches a write through a link into the file that it names.
TEST_F(ReplaceFileTest, ReplacesALinkInsteadOfItsTarget)
{
    const fs::path target = folder.Path() / "target";
    std::ofstream(target) << "target";
    fs::create_symlink(target, Path());
    ReplaceFile(Path().string(), "new");
    EXPECT_EQ("target", ReadFile(target));
    EXPECT_FALSE(fs::is_symlink(Path()));
    EXPECT_EQ("new", ReadFile(Path()));
}

// Catches a missing folder that is reported as success.
TEST_F(ReplaceFileTest, MissingFolderThrows)
{
    EXPECT_THROW(ReplaceFile((folder.Path() / "missing" / "file").string(), "x"), BaseException);
}

// Catches a mounted-over file that is left unchanged because the rename is refused.
TEST_F(ReplaceFileTest, MountedFileIsWrittenInPlace)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    const fs::path source = folder.Path() / "source";
    std::ofstream(source) << "old content";
    std::ofstream(Path()) << "hidden";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(source.c_str(), Path().c_str(), nullptr, MS_BIND, nullptr) != 0)
            ::_exit(2);
        try {
            ReplaceFile(Path().string(), "new");
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ("new", ReadFile(source));
    EXPECT_EQ("hidden", ReadFile(Path()));
    EXPECT_EQ((std::vector<std::string>{"settings.cfg", "source"}), Names(folder.Path()));
}

// A file sync that records the path of each file it is asked to force to the device.
class RecordingFileSync : public Oru::Wy::Qt::Core::IFileSync
{
public:
    int Sync(int descriptor) const override
    {
        paths.push_back(fs::read_symlink("/proc/self/fd/" + std::to_string(descriptor)));
        return 0;
    }

    mutable std::vector<fs::path> paths;
};

// Catches a temporary file whose name another user can foresee and plant first.
TEST_F(ReplaceFileTest, TheTemporaryFileIsNewBesideTheFileUnderAnUnpredictableName)
{
    const RecordingFileSync sync;
    ReplaceFile(Path().string(), "first", sync);
    ReplaceFile(Path().string(), "second", sync);
    ASSERT_EQ(2u, sync.paths.size());
    for (const fs::path& temporary : sync.paths) {
        EXPECT_EQ(fs::canonical(folder.Path()), temporary.parent_path());
        EXPECT_EQ(0u, temporary.filename().string().rfind(".settings.cfg.tmp.", 0)) << temporary;
        EXPECT_NE(".settings.cfg.tmp", temporary.filename().string());
    }
    EXPECT_NE(sync.paths[0], sync.paths[1]);
    EXPECT_EQ("second", ReadFile(Path()));
}

struct PlantedCase
{
    const char* name;
    // Plants `planted` (the name the temporary file once had); `victim` is a file elsewhere.
    std::function<void(const fs::path& planted, const fs::path& victim)> plant;
};

class PlantedTemporaryTest : public ReplaceFileTest, public ::testing::WithParamInterface<PlantedCase>
{
};

// Catches a write that a planted ".<name>.tmp" blocks, redirects through a link, or removes.
TEST_P(PlantedTemporaryTest, NeitherBlocksNorRedirectsTheWrite)
{
    TemporaryFolder elsewhere{"replace-file-victim"};
    const fs::path victim = elsewhere.Path() / "victim";
    std::ofstream(victim) << "victim";
    std::ofstream(Path()) << "old";
    const fs::path planted = folder.Path() / ".settings.cfg.tmp";
    GetParam().plant(planted, victim);
    const auto before = fs::symlink_status(planted).type();

    ReplaceFile(Path().string(), "new");

    EXPECT_EQ("new", ReadFile(Path()));
    EXPECT_EQ("victim", ReadFile(victim));
    EXPECT_EQ(std::vector<std::string>{"victim"}, Names(elsewhere.Path()));
    EXPECT_EQ(before, fs::symlink_status(planted).type());
    EXPECT_EQ((std::vector<std::string>{".settings.cfg.tmp", "settings.cfg"}), Names(folder.Path()));
}

INSTANTIATE_TEST_SUITE_P(
    Planted, PlantedTemporaryTest,
    ::testing::Values(
        PlantedCase{"FolderWithContent",
                    [](const fs::path& planted, const fs::path&) {
                        fs::create_directory(planted);
                        std::ofstream(planted / "inside") << "x";
                    }},
        PlantedCase{"LinkToAnotherFile", [](const fs::path& planted,
                                            const fs::path& victim) { fs::create_symlink(victim, planted); }},
        PlantedCase{"DanglingLink",
                    [](const fs::path& planted, const fs::path& victim) {
                        fs::create_symlink(victim.parent_path() / "created-through-link", planted);
                    }},
        PlantedCase{"Fifo", [](const fs::path& planted, const fs::path&) { ASSERT_EQ(0, ::mkfifo(planted.c_str(), 0666)); }},
        PlantedCase{"File", [](const fs::path& planted, const fs::path&) { std::ofstream(planted) << "planted"; }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
