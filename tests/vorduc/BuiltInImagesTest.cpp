// The built-in icon and screen tables, and the generator that writes them.
#include "vorduc/Crc.h"
#include "vorduc/IconInfo.h"
#include "vorduc/IconType.h"

#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using Oru::Testing::ReadFile;

namespace {

std::vector<uint8_t> Icon(int index)
{
    return std::vector<uint8_t>(GetIconData(index), GetIconData(index) + 384);
}

std::vector<uint8_t> Screen(int index)
{
    return std::vector<uint8_t>(GetScreenData(index), GetScreenData(index) + 8192);
}

} // namespace

// Catches records that do not describe their icon: sizes, type, CRC of the pixels.
TEST(BuiltInImagesTest, IconRecords)
{
    ASSERT_EQ(217, GetIconCount());
    for (int i = 0; i < GetIconCount(); ++i) {
        const IconInfo& info = GetIconInfo(i);
        EXPECT_EQ(48, info.width) << i;
        EXPECT_EQ(16, info.height) << i;
        EXPECT_EQ(4, info.bits) << i;
        EXPECT_EQ(i, info.type) << i;
        EXPECT_EQ(crc_continouscalc(0, GetIconData(i), 384), info.crc) << i;
        EXPECT_EQ(0x5a868fd0u, info.time) << i;
    }
    EXPECT_EQ(GetIconData(0) + 384, GetIconData(1));
}

// Catches artwork outside the levels 0 and 15 (with a few 2), and the repeated names with pictures of their own.
TEST(BuiltInImagesTest, IconArtwork)
{
    std::set<std::vector<uint8_t>> distinct;
    int dim = 0;
    for (int i = 0; i < GetIconCount(); ++i) {
        const auto icon = Icon(i);
        distinct.insert(icon);
        for (const uint8_t byte : icon)
            for (const int level : {byte >> 4, byte & 0x0F}) {
                EXPECT_TRUE(level == 0 || level == 15 || level == 2) << i;
                dim += level == 2;
            }
    }
    EXPECT_GT(dim, 0);
    EXPECT_LT(dim, 217 * 384 / 20);
    for (const int repeated : {201, 203, 205, 207})
        EXPECT_EQ(Icon(repeated - 1), Icon(repeated)) << repeated;
    // Besides the repeated names only empty and BLACK share a picture: both are all dark.
    EXPECT_EQ(217u - 4 - 1, distinct.size());
    EXPECT_EQ(std::vector<uint8_t>(384, 0), Icon(static_cast<int>(IconType::empty)));
    EXPECT_EQ(std::vector<uint8_t>(384, 0), Icon(static_cast<int>(IconType::BLACK)));
    EXPECT_EQ(std::vector<uint8_t>(384, 0xFF), Icon(static_cast<int>(IconType::WHITE)));
}

// Catches screens 0 and 1 that are not all black and all white, and records that do not match the pixels.
TEST(BuiltInImagesTest, Screens)
{
    ASSERT_EQ(4, GetScreenCount());
    EXPECT_EQ(std::vector<uint8_t>(8192, 0x00), Screen(0));
    EXPECT_EQ(std::vector<uint8_t>(8192, 0xFF), Screen(1));
    EXPECT_EQ(0, GetScreenInfo(0).crc);
    EXPECT_EQ(0x6000, GetScreenInfo(1).crc);
    for (int i = 0; i < 4; ++i) {
        const IconInfo& info = GetScreenInfo(i);
        EXPECT_EQ(256, info.width);
        EXPECT_EQ(64, info.height);
        EXPECT_EQ(4, info.bits);
        EXPECT_EQ(i, info.type);
        EXPECT_EQ(crc_continouscalc(0, GetScreenData(i), 4096), info.crc) << i;
    }
    EXPECT_NE(Screen(2), Screen(3));
    EXPECT_EQ(GetScreenData(0) + 24576, GetScreenData(3));
}

// Catches tables edited by hand or a generator changed without regenerating them:
// the generator's output equals the tables in the source tree, file for file.
TEST(BuiltInImagesTest, GeneratorReproducesTheTables)
{
    Oru::Testing::TemporaryFolder folder("vorduc-builtin");
    const int null = open("/dev/null", O_RDWR);
    ASSERT_GE(null, 0);
    const pid_t child = Oru::Testing::Spawn(ORU_VORDUC_BUILTIN_IMAGES, {folder.Path().string()}, null, null, null);
    close(null);
    ASSERT_GT(child, 0);
    const auto status = Oru::Testing::WaitFor(child, false, std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status));
    ASSERT_EQ(0, WEXITSTATUS(*status));

    const std::filesystem::path source = ORU_VORDUC_SOURCE_DIR;
    for (const char* table : {"icons_c", "screens_c"}) {
        std::set<std::string> generated;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path() / table))
            generated.insert(entry.path().filename().string());
        std::set<std::string> committed;
        for (const auto& entry : std::filesystem::directory_iterator(source / table))
            committed.insert(entry.path().filename().string());
        EXPECT_EQ(committed, generated) << table;
        for (const auto& name : generated)
            EXPECT_TRUE(ReadFile(folder.Path() / table / name) == ReadFile(source / table / name))
                << table << "/" << name;
    }
    EXPECT_EQ(217u - 4 + 2, std::distance(std::filesystem::directory_iterator(folder.Path() / "icons_c"),
                                          std::filesystem::directory_iterator()));
}

// Catches a generator that reports success without its folder argument.
TEST(BuiltInImagesTest, GeneratorUsage)
{
    const int null = open("/dev/null", O_RDWR);
    ASSERT_GE(null, 0);
    const pid_t child = Oru::Testing::Spawn(ORU_VORDUC_BUILTIN_IMAGES, {}, null, null, null);
    close(null);
    ASSERT_GT(child, 0);
    const auto status = Oru::Testing::WaitFor(child);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(2, WEXITSTATUS(*status));
}
