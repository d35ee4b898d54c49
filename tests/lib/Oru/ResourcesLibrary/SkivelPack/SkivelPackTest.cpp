// Loading OLED flash pack files that the tests write: sector slicing and every rejection.
#include "Oru/ResourcesLibrary/SkivelPack/SkivelPack.h"

#include "Oru/ResourcesLibrary/ResourcesLibraryException.h"
#include "Oru/Wy/Core/Exception.h"

#include "support/AllocationLimit.h"
#include "support/ExceptionText.h"
#include "support/OledPackBytes.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using Oru::ResourcesLibrary::ResourcesLibraryException;
using Oru::ResourcesLibrary::SkivelPack;
using Oru::Testing::HeaderSector;
using Oru::Testing::IconByte;
using Oru::Testing::IconSectorTailByte;
using Oru::Testing::PackBytes;
using Oru::Testing::PackLayout;
using Oru::Testing::Put32;
using Oru::Testing::ScreenSectorByte;
using Oru::Testing::WhatOf;
using Oru::Testing::WriteBytes;
namespace Exception = Oru::Wy::Core::Exception;

namespace {

// The kind and message of what Load throws, or "no throw".
std::string LoadFailure(SkivelPack& pack, const std::string& path)
{
    // The kind is put before the message, so a test can tell exceptions with similar texts apart.
    // Messages of the condition classes start with the kind themselves, which is why it appears
    // twice in the expected strings. Any other exception leaves this function and fails the test.
    try {
        pack.Load(path);
    } catch (const ResourcesLibraryException& e) {
        return std::string("ResourcesLibraryException: ") + e.what();
    } catch (const Exception::PreCondition& e) {
        return std::string("PreCondition: ") + e.what();
    } catch (const Exception::PostCondition& e) {
        return std::string("PostCondition: ") + e.what();
    }
    return "no throw";
}

// Takes all 4096 bytes of the header, so fields that no test names are compared too.
std::vector<uint8_t> HeaderBytes(const SkivelPack& pack)
{
    const auto* begin = reinterpret_cast<const uint8_t*>(&pack.Header());
    return std::vector<uint8_t>(begin, begin + sizeof pack.Header());
}

class SkivelPackTest : public ::testing::Test
{
protected:
    // Tests reuse the name "pack" from case to case, sometimes with a shorter file after a longer
    // one, so they rely on the old content being replaced.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = (_folder.Path() / name).string();
        WriteBytes(path, bytes);
        return path;
    }

    std::string Write(const std::string& name, const PackLayout& layout) { return Write(name, PackBytes(layout)); }

    Oru::Testing::TemporaryFolder _folder{"skivel-pack-test"};
};

} // namespace

// Catches sectors counted, sliced or ordered wrongly, and a header not taken from the file.
TEST_F(SkivelPackTest, LoadCutsTheFileIntoIconAndScreenSectors)
{
    struct Case
    {
        const char* name;
        uint32_t icons;
        uint32_t screens;
        size_t fileSize;
        size_t iconSectors;
        size_t screenSectors;
    };
    // The file size is one header sector, a sector for every ten icons begun and two for each
    // screen: 25 icons and 3 screens give 1 + 3 + 6 = 10 sectors, or 40960 bytes.
    const Case cases[] = {
        {"empty pack", 0, 0, 4096, 0, 0},
        {"one icon", 1, 0, 8192, 1, 0},
        {"one full icon sector", 10, 0, 8192, 1, 0},
        {"eleven icons and a screen", 11, 1, 20480, 2, 2},
        {"screens only", 0, 2, 20480, 0, 4},
        {"twenty-five icons and three screens", 25, 3, 40960, 3, 6},
    };
    for (const Case& c : cases) {
        PackLayout layout;
        layout.iconsCount = c.icons;
        layout.screensCount = c.screens;
        const std::vector<uint8_t> bytes = PackBytes(layout);
        // Checks the bytes the test built before the loader sees them, so a mistake in the layout
        // is not taken for one in Load.
        ASSERT_EQ(c.fileSize, bytes.size()) << c.name;

        SkivelPack pack;
        pack.Load(Write("pack", bytes));

        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4096), HeaderBytes(pack)) << c.name;
        // Both sizes are asserted, not just expected, because the loops below index up to them.
        ASSERT_EQ(c.iconSectors, pack.IconSectors().size()) << c.name;
        ASSERT_EQ(c.screenSectors, pack.ScreenSectors().size()) << c.name;
        for (size_t s = 0; s < c.iconSectors; ++s) {
            const std::vector<uint8_t>& sector = pack.IconSectors()[s];
            ASSERT_EQ(4096u, sector.size()) << c.name;
            for (uint32_t slot = 0; slot < 10; ++slot) {
                // Icons are numbered through all sectors. With 11 icons, slot 0 of sector 1 is
                // icon 10, and slots 1 to 9 hold the tail byte because their numbers reach the
                // count.
                const uint32_t icon = static_cast<uint32_t>(s) * 10 + slot;
                const uint8_t expected = icon < c.icons ? IconByte(icon) : IconSectorTailByte;
                EXPECT_EQ(std::vector<uint8_t>(384, expected),
                          std::vector<uint8_t>(sector.begin() + slot * 384, sector.begin() + (slot + 1) * 384))
                    << c.name << ", sector " << s << ", slot " << slot;
            }
            // Ten slots of 384 bytes end at 3840, which leaves 256 bytes that belong to no icon.
            EXPECT_EQ(std::vector<uint8_t>(256, IconSectorTailByte), std::vector<uint8_t>(sector.begin() + 3840, sector.end()))
                << c.name << ", sector " << s;
        }
        // The expected byte depends on the number of the sector, counted across all screens, so
        // swapped sectors would show.
        for (size_t s = 0; s < c.screenSectors; ++s)
            EXPECT_EQ(std::vector<uint8_t>(4096, ScreenSectorByte(static_cast<uint32_t>(s))), pack.ScreenSectors()[s])
                << c.name << ", screen sector " << s;
    }
}

// Catches an icon placed by its index in the file instead of its slot in the sector.
TEST_F(SkivelPackTest, IconThirteenIsSlotThreeOfTheSecondSector)
{
    PackLayout layout;
    // Icons 0 to 9 fill the first sector, and 10 to 13 take slots 0 to 3 of the second.
    layout.iconsCount = 14;
    // This is a position in the flash, not in the file: it must not move the slices, only the
    // first icon's index.
    layout.iconsSector = 5;
    SkivelPack pack;
    pack.Load(Write("pack", layout));

    ASSERT_EQ(2u, pack.IconSectors().size());
    const std::vector<uint8_t>& second = pack.IconSectors()[1];
    // Slot 3 covers bytes 1152 to 1535. Its first and last byte belong to icon 13, and the byte
    // after it is already tail.
    EXPECT_EQ(IconByte(13), second[3 * 384]);
    EXPECT_EQ(IconByte(13), second[4 * 384 - 1]);
    EXPECT_EQ(IconSectorTailByte, second[4 * 384]);
    // Sector 5 starts at icon (5 - 2) * 10 = 30, so icon 13 of the pack has number 43 in the
    // flash.
    EXPECT_EQ(43u, pack.Header().FirstIconIndex() + 13);
}

// Catches a reader that compares the data version or needs the names.
TEST_F(SkivelPackTest, DataVersionAndNamesAreNotChecked)
{
    PackLayout layout;
    layout.iconsCount = 3;
    layout.dataVersion = 0;
    SkivelPack pack;
    EXPECT_EQ("no throw", LoadFailure(pack, Write("pack", layout)));
    EXPECT_EQ(0u, pack.Header().iconsNames.UsedBytes());
    EXPECT_EQ(1u, pack.IconSectors().size());
}

// Catches a missing check, checks in the wrong order, a read past a short file, and a
// failed load that changes the pack.
TEST_F(SkivelPackTest, RejectedFilesLeaveThePackAsItWas)
{
    // Builds a complete valid pack and then spoils it, so each case differs from a good file only
    // by its change.
    const auto file = [](const PackLayout& layout, const std::function<void(std::vector<uint8_t>&)>& change) {
        std::vector<uint8_t> bytes = PackBytes(layout);
        change(bytes);
        return bytes;
    };
    PackLayout oneIcon;
    oneIcon.iconsCount = 1;
    PackLayout elevenAndOne;
    elevenAndOne.iconsCount = 11;
    elevenAndOne.screensCount = 1;

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* failure;
    };
    // The cases show the order of the checks: first that a whole header sector is there, then the
    // header's own checks, then the file size against the announced total. So the file with wrong
    // magic and wrong size must report the magic.
    const Case cases[] = {
        {"empty file", {}, "ResourcesLibraryException: Icons file too short: 0 bytes, its header sector takes 4096"},
        {"part of a header", file(oneIcon, [](auto& b) { b.resize(600); }),
         "ResourcesLibraryException: Icons file too short: 600 bytes, its header sector takes 4096"},
        {"one byte short of a header", file(PackLayout{}, [](auto& b) { b.pop_back(); }),
         "ResourcesLibraryException: Icons file too short: 4095 bytes, its header sector takes 4096"},
        {"header announcing an icon", HeaderSector(oneIcon),
         "PostCondition: PostCondition rawData.size() == _header.TotalSize() 4096/8192"},
        {"one byte too long", file(elevenAndOne, [](auto& b) { b.push_back(0); }),
         "PostCondition: PostCondition rawData.size() == _header.TotalSize() 20481/20480"},
        {"one sector short", file(elevenAndOne, [](auto& b) { b.resize(b.size() - 4096); }),
         "PostCondition: PostCondition rawData.size() == _header.TotalSize() 16384/20480"},
        {"wrong magic and wrong size", file(oneIcon, [](auto& b) { b[0] = 'X', b.resize(5000); }),
         "PreCondition: PreCondition HasMagic()"},
        {"newer format version", file(oneIcon, [](auto& b) { Put32(b, 4, 0x00050200); }),
         "PreCondition: PreCondition HeaderVersion() == CurrentVersion 0.5.2.0/0.5.1.0"},
        {"icons sector below the icons", file(oneIcon, [](auto& b) { Put32(b, 12, 0); }),
         "PreCondition: PreCondition IconsSectorInRange() icons sector 0 is outside 2..23"},
        {"icons sector above the icons", file(oneIcon, [](auto& b) { Put32(b, 12, 24); }),
         "PreCondition: PreCondition IconsSectorInRange() icons sector 24 is outside 2..23"},
        {"counts that overflow 32 bits", file(PackLayout{}, [](auto& b) { Put32(b, 16, 0xFFFFFFFF), Put32(b, 20, 0x80000000); }),
         "PostCondition: PostCondition rawData.size() == _header.TotalSize() 4096/19351404654592"},
    };

    // Has icons, a screen and a name, so header and both sector lists have content that a failed
    // load could damage.
    PackLayout kept;
    kept.iconsCount = 12;
    kept.screensCount = 1;
    kept.names = {"kept"};
    // Stored under its own name, because the cases write over "pack".
    const std::string keptPath = Write("kept", kept);
    // Loaded once and never touched again, as the reference for the packs that go through a
    // failure.
    SkivelPack loadedOnce;
    loadedOnce.Load(keptPath);

    for (const Case& c : cases) {
        SkivelPack pack;
        // Each case starts from a new pack with good content. The second load then has to fail
        // without changing the header or either list.
        pack.Load(keptPath);
        EXPECT_EQ(c.failure, LoadFailure(pack, Write("pack", c.bytes))) << c.name;
        EXPECT_EQ(HeaderBytes(loadedOnce), HeaderBytes(pack)) << c.name;
        EXPECT_EQ(loadedOnce.IconSectors(), pack.IconSectors()) << c.name;
        EXPECT_EQ(loadedOnce.ScreenSectors(), pack.ScreenSectors()) << c.name;
    }
}

// Catches a missing file reported as anything else, or with its path in the message.
TEST_F(SkivelPackTest, UnreadablePathsAreNotFound)
{
    const std::string missing = (_folder.Path() / "missing.pack").string();
    // The second path is the folder itself. It exists but is no regular file, so it counts as not
    // found.
    for (const std::string& path : {missing, _folder.Path().string()}) {
        SkivelPack pack;
        EXPECT_EQ("ResourcesLibraryException: Icons file not found", LoadFailure(pack, path)) << path;
        EXPECT_TRUE(pack.IconSectors().empty());
        // A failed first load leaves the default header, with its magic but version 0.
        EXPECT_TRUE(pack.Header().HasMagic());
        EXPECT_EQ(0u, pack.Header().HeaderVersion());
    }
}

// Catches a pack read whole whatever its size: only a regular file is read, and no more of
// it than the OLED flash holds (256 sectors), under a 4 MiB cap on each buffer. A reader
// that follows /dev/zero or reads a large file whole fails the cap instead.
TEST_F(SkivelPackTest, ReadsNoMoreThanTheFlashHolds)
{
    const std::filesystem::path zeroLink = _folder.Path() / "zero.pack";
    // The link has an ordinary name, so only a check of what it leads to can refuse it.
    std::filesystem::create_symlink("/dev/zero", zeroLink);
    const std::filesystem::path pipe = _folder.Path() / "pipe.pack";
    // A plain open for reading waits until a pipe has a writer, and here none ever comes, so such
    // a loader would hang instead of failing.
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    // Writes just the header sector and then extends the file, whose new part reads as zeros, so
    // even the 5 GiB file needs no buffer of that size here.
    const auto sparse = [&](const std::string& name, const PackLayout& layout, uint64_t size) {
        const std::string path = Write(name, HeaderSector(layout));
        std::filesystem::resize_file(path, size);
        return path;
    };
    PackLayout oneIcon;
    oneIcon.iconsCount = 1;
    PackLayout twoHundredScreens;
    // 200 screens take 400 sectors, so with the header the announced size is 401 sectors, which is
    // the size its file gets below.
    twoHundredScreens.screensCount = 200;

    struct Case
    {
        const char* name;
        std::string path;
        std::string failure;
    };
    // The expected messages fix the order again. The 5 GiB file is also larger than the flash but
    // reports the mismatch with its header, and its real size, not the number of bytes read. The
    // flash limit only shows when the file is as large as announced.
    const Case cases[] = {
        {"the zero device", "/dev/zero", "ResourcesLibraryException: Icons file not found"},
        {"a link to the zero device", zeroLink.string(), "ResourcesLibraryException: Icons file not found"},
        {"a pipe without a writer", pipe.string(), "ResourcesLibraryException: Icons file not found"},
        {"a 5 GiB file announcing one icon", sparse("huge.pack", oneIcon, 5ull << 30),
         "PostCondition: PostCondition rawData.size() == _header.TotalSize() 5368709120/8192"},
        {"a large file with a wrong magic fails on the magic",
         [&] {
             // The lambda runs in place, and its result is the path for this case. At 3 MiB the
             // file is beyond the 1 MiB of the flash, and the magic is still reported first.
             const std::string path = sparse("magic.pack", oneIcon, 3ull << 20);
             std::vector<uint8_t> header = HeaderSector(oneIcon);
             header[0] = 'X';
             // "r+b" overwrites the header in place. Opening with "wb" would cut the file to
             // nothing and lose its size.
             std::FILE* file = std::fopen(path.c_str(), "r+b");
             std::fwrite(header.data(), 1, header.size(), file);
             std::fclose(file);
             return path;
         }(),
         "PreCondition: PreCondition HasMagic()"},
        {"a file as large as its header announces, larger than the flash",
         sparse("screens.pack", twoHundredScreens, 401 * 4096),
         "ResourcesLibraryException: Icons file too large: 1642496 bytes, the OLED flash holds 1048576"},
    };
    for (const Case& c : cases) {
        SkivelPack pack;
        // Made inside the loop, after the pack and right before the load, so each case runs under
        // its own limit. 4 MiB leaves ample room for the 1 MiB that a full flash holds.
        Oru::Testing::AllocationLimit limit(4u << 20);
        EXPECT_EQ(c.failure, LoadFailure(pack, c.path)) << c.name;
        EXPECT_TRUE(pack.IconSectors().empty()) << c.name;
        EXPECT_TRUE(pack.ScreenSectors().empty()) << c.name;
    }
}

// Catches a limit that refuses a pack filling the whole flash: 1 header, 55 icon and 200
// screen sectors.
TEST_F(SkivelPackTest, PackFillingTheFlashLoads)
{
    PackLayout full;
    // 550 icons fill 55 sectors completely and 100 screens take 200. With the header that is 256
    // sectors, or 1048576 bytes, exactly the limit, so the comparison has to let equality pass.
    full.iconsCount = 550;
    full.screensCount = 100;
    SkivelPack pack;
    pack.Load(Write("full.pack", full));
    EXPECT_EQ(55u, pack.IconSectors().size());
    EXPECT_EQ(200u, pack.ScreenSectors().size());
}

// Catches a second load that appends its sectors to the first one's.
TEST_F(SkivelPackTest, SecondLoadReplacesTheFirst)
{
    PackLayout first;
    first.iconsCount = 25;
    first.screensCount = 2;
    PackLayout second;
    // The second pack has no screens, so its load must also empty the four screen sectors of the
    // first, not just replace the three icon sectors.
    second.iconsCount = 1;
    SkivelPack pack;
    pack.Load(Write("first", first));
    pack.Load(Write("second", second));
    EXPECT_EQ(1u, pack.Header().iconsCount);
    EXPECT_EQ(1u, pack.IconSectors().size());
    EXPECT_TRUE(pack.ScreenSectors().empty());
}

// Catches slicing that passes the end of the data or of the range it was given.
TEST(SkivelPackSlicingTest, SlicesStayInsideTheirRange)
{
    std::vector<uint8_t> bytes(3 * 4096);
    // Fills each sector with its own number, so a slice shows which sector it came from.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i / 4096);

    SkivelPack::Sectors list;
    // The end lies one sector before the start. That distance still divides evenly by 4096, so the
    // remainder check does not stop it, and the slicing itself must add nothing. The next call
    // does the same with an empty range.
    SkivelPack::Set2DVector(list, bytes.cbegin() + 4096, bytes.cbegin());
    SkivelPack::Set2DVector(list, bytes.cbegin() + 4096, bytes.cbegin() + 4096);
    EXPECT_TRUE(list.empty());
    // Starts at the second sector, so the first slice must hold ones, not zeros.
    SkivelPack::Set2DVector(list, bytes.cbegin() + 4096, bytes.cend());
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(std::vector<uint8_t>(4096, 1), list[0]);
    EXPECT_EQ(std::vector<uint8_t>(4096, 2), list[1]);
    EXPECT_EQ("PreCondition (last - first) % SectorSize == 0",
              WhatOf<Exception::PreCondition>(
                  [&] { SkivelPack::Set2DVector(list, bytes.cbegin(), bytes.cbegin() + 4095); }, "no throw"));
    // The uneven range is refused before anything is added, so the two sectors from before are
    // still there.
    EXPECT_EQ(2u, list.size());

    // The header announces more sectors than the data holds.
    PackLayout layout;
    // 30 icons announce 3 sectors and 3 screens announce 6, but the data used below is the
    // 4096-byte header sector alone.
    layout.iconsCount = 30;
    layout.screensCount = 3;
    std::vector<uint8_t> header = HeaderSector(layout);
    std::vector<uint8_t> none;
    SkivelPack pack;
    EXPECT_EQ("PreCondition rawData.size() >= SectorSize",
              WhatOf<Exception::PreCondition>([&] { pack.SetHeader(none); }, "no throw"));
    // Has to come before SetIcons and SetScreens, so that the pack knows the announced counts. The
    // icons would end at byte 16384, far beyond the data, and the screens do not fit either.
    pack.SetHeader(header);
    EXPECT_EQ("PreCondition end <= rawData.size()",
              WhatOf<Exception::PreCondition>([&] { pack.SetIcons(header); }, "no throw"));
    EXPECT_EQ("PreCondition size <= rawData.size()",
              WhatOf<Exception::PreCondition>([&] { pack.SetScreens(header); }, "no throw"));
    // Both calls must fail before they store a slice.
    EXPECT_TRUE(pack.IconSectors().empty());
    EXPECT_TRUE(pack.ScreenSectors().empty());
}
