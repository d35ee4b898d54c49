// The flashing program's progress reporters: percentages of write and clear runs, the progress file and the packet lines.
#include "Skivel/ProgressFile.h"
#include "Skivel/Skivel.h"
#include "Skivel/SkivelProgress.h"

#include "tools/Plugins/Skivel/TestPacks.h"

#include "Oru/Wy/Core/BaseException.h"

#include "support/MemoryFlash.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Oru::Testing;
using Oru::DevireController::Features::JobStatus;
using Oru::DevireController::Tools::ProgressFile;
using Oru::DevireController::Tools::ProgressFileFactory;
using Oru::DevireController::Tools::Skivel;
using Oru::DevireController::Tools::SkivelProgress;
using Oru::ResourcesLibrary::SkivelPack;

namespace {

PackLayout Layout(uint32_t icons, uint32_t screens)
{
    PackLayout layout;
    layout.iconsCount = icons;
    layout.screensCount = screens;
    return layout;
}

// The lines a report of a newly started sector writes.
std::string Shown(int sector, int percent)
{
    return std::to_string(sector) + ":0\nUpdating Oled Icons, " + std::to_string(percent) + "%\n";
}

} // namespace

class SkivelProgressTest : public ::testing::Test
{
protected:
    std::filesystem::path Path() const { return folder.Path() / "progress.txt"; }

    // Runs `start` on a tool over the flash with the verbose reporter installed.
    void Run(uint16_t firstIconsSector, void (*start)(Skivel&))
    {
        flash.OnProgress([this](uint16_t sector, uint16_t offset) { progress.OnProgress(sector, offset); });
        Skivel tool("0x1 E-AB", flash, pack, {}, firstIconsSector, nullptr);
        start(tool);
        flash.RunAll();
    }

    TemporaryFolder folder{"skivel-progress"};
    SkivelPack pack = MakePack(Layout(25, 2));
    MemoryFlash flash;
    ProgressFileFactory files;
    std::ostringstream out;
    SkivelProgress progress{pack, files, out, Path().string()};
};

// Each sector of a write shows once, icons first, then screens, the header write last as 100%.
TEST_F(SkivelProgressTest, WriteShowsEachSectorOnceAndEndsAtOneHundred)
{
    Run(0, [](Skivel& tool) { tool.Write(); });
    EXPECT_EQ(Shown(2, 12) + Shown(3, 25) + Shown(4, 37) + Shown(247, 50) + Shown(248, 62) + Shown(249, 75) +
                  Shown(250, 87) + Shown(1, 100),
              out.str());
    EXPECT_EQ("Updating Oled Icons, 100%", ReadFile(Path()));
}

// The icons option moves the icon sectors; their percentages stay.
TEST_F(SkivelProgressTest, IconsSectorOptionCountsFromItsSector)
{
    progress.SetOptions(5, 0, false);
    EXPECT_EQ(5, progress.IconsSector());
    Run(5, [](Skivel& tool) { tool.Write(); });
    EXPECT_EQ(Shown(5, 12) + Shown(6, 25) + Shown(7, 37) + Shown(247, 50) + Shown(248, 62) + Shown(249, 75) +
                  Shown(250, 87) + Shown(1, 100),
              out.str());
}

// An update of a module that holds the pack shows nothing and leaves no file.
TEST_F(SkivelProgressTest, UpToDateModuleShowsNothing)
{
    flash.Put(1, HeaderBytes(pack));
    Run(0, [](Skivel& tool) { tool.Update(); });
    EXPECT_EQ("", out.str());
    EXPECT_FALSE(std::filesystem::exists(Path()));
}

// Two modules in step: a sector that the other module reported just before is skipped.
TEST_F(SkivelProgressTest, ModulesInStepShowEachSectorOnce)
{
    for (const uint16_t sector : {1, 1, 2, 2, 3, 3, 1, 1})
        progress.OnProgress(sector, 0);
    EXPECT_EQ(Shown(2, 12) + Shown(3, 25) + Shown(1, 100), out.str());
}

// Later packets of a job and sector 0 never show.
TEST_F(SkivelProgressTest, OnlyTheFirstPacketOfANewSectorShows)
{
    progress.OnProgress(2, 0);
    progress.OnProgress(2, 57);
    progress.OnProgress(3, 57);
    progress.OnProgress(0, 0);
    EXPECT_EQ(Shown(2, 12), out.str());
}

struct PercentCase
{
    const char* name;
    bool clear;
    uint16_t sector;
    uint16_t count;
    uint16_t reported;
    int percent;
};

class SkivelPercentTest : public SkivelProgressTest, public ::testing::WithParamInterface<PercentCase>
{
};

// Integer percentages: position + 1 of the run's steps, with 16-bit positions.
TEST_P(SkivelPercentTest, PercentFollowsThePositionInTheRun)
{
    const PercentCase& c = GetParam();
    progress.SetOptions(c.sector, c.count, c.clear);
    EXPECT_EQ(c.percent, progress.GetPercent(c.reported));
}

INSTANTIATE_TEST_SUITE_P(
    Percentages, SkivelPercentTest,
    ::testing::Values(PercentCase{"ClearFirstOf246", true, 10, 246, 10, 0},
                      PercentCase{"ClearLastOf246", true, 10, 246, 255, 100},
                      PercentCase{"ClearTwo", true, 10, 2, 10, 50},
                      PercentCase{"ClearCountZeroCountsTo256", true, 1, 0, 128, 50},
                      PercentCase{"ClearBelowItsFirstWraps", true, 10, 2, 9, (65535 * 100 + 100) / 2},
                      PercentCase{"WriteFirstIcons", false, 0, 0, 2, 12},
                      PercentCase{"WriteLastScreen", false, 0, 0, 250, 87},
                      PercentCase{"WriteSector246IsAnIconSector", false, 0, 0, 246, (244 * 100 + 100) / 8},
                      PercentCase{"WriteSector247IsTheFirstScreen", false, 0, 0, 247, 50}),
    [](const ::testing::TestParamInfo<PercentCase>& info) { return std::string(info.param.name); });

// The file is rewritten in place: same file, old longer content gone, no line end.
TEST_F(SkivelProgressTest, ProgressFileIsTruncatedInPlace)
{
    {
        std::ofstream old(Path());
        old << "Updating Oled Icons, 100%\nsomething longer than the new text\n";
    }
    struct stat before {};
    ASSERT_EQ(0, stat(Path().c_str(), &before));
    progress.OnProgress(1, 0);
    progress.OnProgress(2, 0);
    struct stat after {};
    ASSERT_EQ(0, stat(Path().c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ("Updating Oled Icons, 12%", ReadFile(Path()));
}

// A missing file is created as a regular file of mode 0644.
TEST_F(SkivelProgressTest, MissingProgressFileIsCreated)
{
    const mode_t mask = umask(022);
    ProgressFile(Path().string()).Write("Updating Oled Icons, 50%");
    umask(mask);
    struct stat status {};
    ASSERT_EQ(0, lstat(Path().c_str(), &status));
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(0644u, status.st_mode & 0777);
    EXPECT_EQ("Updating Oled Icons, 50%", ProgressFile(Path().string()).Read());
}

// A symbolic link, a folder or a FIFO in the file's place is refused and left as it was.
TEST_F(SkivelProgressTest, ProgressFileRefusesAnythingButARegularFile)
{
    const std::filesystem::path target = folder.Path() / "target";
    {
        std::ofstream file(target);
        file << "keep";
    }
    const struct
    {
        const char* name;
        void (*make)(const std::filesystem::path& path, const std::filesystem::path& target);
    } cases[] = {
        {"link", [](const std::filesystem::path& path, const std::filesystem::path& to) {
             std::filesystem::create_symlink(to, path);
         }},
        {"dangling link", [](const std::filesystem::path& path, const std::filesystem::path& to) {
             std::filesystem::create_symlink(to.string() + "-missing", path);
         }},
        {"folder", [](const std::filesystem::path& path, const std::filesystem::path&) {
             std::filesystem::create_directory(path);
         }},
        {"fifo", [](const std::filesystem::path& path, const std::filesystem::path&) {
             ASSERT_EQ(0, mkfifo(path.c_str(), 0644));
         }},
    };
    for (const auto& c : cases) {
        const std::filesystem::path path = folder.Path() / c.name;
        c.make(path, target);
        try {
            ProgressFile(path.string()).Write("Updating Oled Icons, 12%");
            ADD_FAILURE() << c.name << " was written";
        } catch (const Oru::Wy::Core::BaseException& e) {
            EXPECT_EQ("Impossible to open file : " + path.string(), e.what()) << c.name;
        }
    }
    EXPECT_EQ("keep", ReadFile(target));
    EXPECT_FALSE(std::filesystem::exists(target.string() + "-missing"));
}

// A file that cannot be opened throws out of the report after its output lines.
TEST_F(SkivelProgressTest, UnopenableProgressFileThrowsAfterTheLines)
{
    const std::string path = (folder.Path() / "missing" / "progress.txt").string();
    SkivelProgress reporter(pack, files, out, path);
    try {
        reporter.OnProgress(2, 0);
        FAIL() << "no exception";
    } catch (const Oru::Wy::Core::BaseException& e) {
        EXPECT_EQ("Impossible to open file : " + path, e.what());
    }
    EXPECT_EQ(Shown(2, 12), out.str());
}

// A write cut short names the error, the bytes written and the text's size.
TEST_F(SkivelProgressTest, ShortWriteOfTheProgressFileThrows)
{
    // The file size limit makes the write stop after 10 bytes with EFBIG.
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &previous));
    rlimit limit = previous;
    limit.rlim_cur = 10;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));
    std::string message;
    try {
        ProgressFile(Path().string()).Write("Updating Oled Icons, 12%");
    } catch (const Oru::Wy::Core::BaseException& e) {
        message = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousHandler);
    EXPECT_EQ("Write data to file failed: " + Path().string() + ", error: " + std::to_string(EFBIG) +
                  " (#written: 10 - file size: 24)",
              message);
}

// The monitoring line is rewritten in place on a terminal, one line each under a debugger.
TEST(SkivelMonitorTest, PacketLineEndsInCarriageReturnOrLineFeed)
{
    std::ostringstream out;
    SkivelProgress::Monitor(out, "0x1 E-AB", 3, 57, false);
    SkivelProgress::Monitor(out, "0x1 E-AB", 3, 114, true);
    EXPECT_EQ("0x1 E-AB 3:57    \r0x1 E-AB 3:114    \n", out.str());
}
