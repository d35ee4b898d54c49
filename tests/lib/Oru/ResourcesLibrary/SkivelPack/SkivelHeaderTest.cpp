// The OLED flash pack header: its byte layout, its checks and the sector counts it announces.
#include "Oru/ResourcesLibrary/SkivelPack/SkivelHeader.h"

#include "support/ExceptionText.h"
#include "support/OledPackBytes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using Oru::ResourcesLibrary::PackVersionText;
using Oru::Testing::HeaderSector;
using Oru::Testing::PackLayout;
using Oru::Testing::Put32;
using Oru::Testing::WhatOf;
namespace Exception = Oru::Wy::Core::Exception;

using Header = Oru::ResourcesLibrary::SkivelHeader<256, 4096, 2, 384>;

// The memory of the object is the file's header sector.
static_assert(sizeof(Header) == 4096);
// These offsets fix where each field lies in the file, because SetData takes the sector's bytes
// over as the object's memory. Six 4-byte words come first, in bytes 0 to 23.
static_assert(offsetof(Header, magic) == 0);
static_assert(offsetof(Header, headerVersion) == 4);
static_assert(offsetof(Header, dataVersion) == 8);
static_assert(offsetof(Header, iconsSector) == 12);
static_assert(offsetof(Header, iconsCount) == 16);
static_assert(offsetof(Header, screensCount) == 20);
// From 24 up to the names at 536 there are 512 bytes.
static_assert(offsetof(Header, reserved) == 24);
static_assert(offsetof(Header, iconsNames) == 536);
// 536 + 3560 is 4096, so the names end exactly with the sector.
static_assert(sizeof(Header::iconsNames) == 3560);
static_assert(Header::BaseHeaderSize == 536 && Header::CurrentVersion == 0x00050100);

namespace {

// Copies the whole object, reserved and unused bytes included, so that a comparison also sees
// changes that no accessor would show.
std::vector<uint8_t> Bytes(const Header& header)
{
    const auto* begin = reinterpret_cast<const uint8_t*>(&header);
    return std::vector<uint8_t>(begin, begin + sizeof header);
}

// AppendTo adds to the vector it gets, so each call starts with an empty one.
std::vector<std::string> Names(const Header& header)
{
    std::vector<std::string> names;
    header.iconsNames.View().AppendTo(names);
    return names;
}

} // namespace

// Catches a constructor that leaves the magic out or fields uninitialised.
TEST(SkivelHeaderTest, DefaultHeaderIsMagicThenZeros)
{
    const Header header;
    // The magic is four bytes, 'O', 'R', 'U' and a zero, and the zero is part of the check.
    std::vector<uint8_t> expected(4096, 0);
    expected[0] = 'O';
    expected[1] = 'R';
    expected[2] = 'U';
    EXPECT_EQ(expected, Bytes(header));
    EXPECT_TRUE(header.HasMagic());
    // A default header has version 0, which SetData would refuse, so it can be told from a loaded
    // one.
    EXPECT_EQ(0u, header.HeaderVersion());
    // With no icons and no screens the header sector is all that is left.
    EXPECT_EQ(4096u, header.TotalSize());
}

// Catches a field read at the wrong offset or in the wrong byte order.
TEST(SkivelHeaderTest, SetDataReadsEveryFieldLittleEndian)
{
    PackLayout layout;
    // The values differ from each other, and the two counts hold the same bytes the other way
    // round, so a mixed-up field or byte order gives another number.
    layout.iconsSector = 3;
    layout.iconsCount = 0x0102;
    layout.screensCount = 0x0201;
    layout.dataVersion = 0x01020304;
    layout.names = {"play", "", "stop"};
    std::vector<uint8_t> sector = HeaderSector(layout);
    // Offset 540 lies in the names array behind its used-bytes word, and offset 24 is the first
    // reserved byte. Both must survive the copy, although neither takes part in a check.
    Put32(sector, 540, 0xCAFEF00D);
    sector[24] = 0x5A;

    Header header;
    header.SetData(sector.data(), sector.size());

    EXPECT_EQ(sector, Bytes(header));
    EXPECT_EQ(0x00050100u, header.headerVersion);
    EXPECT_EQ(0x01020304u, header.dataVersion);
    EXPECT_EQ(3u, header.iconsSector);
    EXPECT_EQ(0x0102u, header.iconsCount);
    EXPECT_EQ(0x0201u, header.screensCount);
    EXPECT_EQ(0x5A, header.reserved[0]);
    // Each name takes its characters and a closing zero: 5 for "play", 1 for the empty name and 5
    // for "stop".
    EXPECT_EQ(11u, header.iconsNames.UsedBytes());
    EXPECT_EQ((std::vector<std::string>{"play", "", "stop"}), Names(header));
}

// Catches a reader that compares the data version or rejects a header without names.
TEST(SkivelHeaderTest, AnyDataVersionAndAnEmptyNameArrayAreAccepted)
{
    for (uint32_t dataVersion : {0u, 0x01000000u, 0xFFFFFFFFu}) {
        PackLayout layout;
        layout.dataVersion = dataVersion;
        const std::vector<uint8_t> sector = HeaderSector(layout);
        Header header;
        EXPECT_NO_THROW(header.SetData(sector.data(), sector.size())) << dataVersion;
        EXPECT_EQ(dataVersion, header.dataVersion);
        // A layout without names stores 0 used bytes, which must give no name at all instead of
        // one empty name.
        EXPECT_EQ(0u, header.iconsNames.UsedBytes());
        EXPECT_TRUE(Names(header).empty());
    }
}

// Catches a range test that is off by one at either end of the icons sectors.
TEST(SkivelHeaderTest, IconsSectorsTwoToTwentyThreeAreAccepted)
{
    for (uint32_t iconsSector : {2u, 12u, 23u}) {
        PackLayout layout;
        layout.iconsSector = iconsSector;
        const std::vector<uint8_t> sector = HeaderSector(layout);
        Header header;
        EXPECT_NO_THROW(header.SetData(sector.data(), sector.size())) << iconsSector;
        // Sector 2 holds the first icons and each sector holds ten, so sector 12 starts at icon
        // 100 and sector 23 at icon 210.
        EXPECT_EQ((iconsSector - 2) * 10, header.FirstIconIndex());
    }
}

// Catches a check that is missing, comes in another order, or copies the rejected bytes.
TEST(SkivelHeaderTest, RejectedDataLeavesTheHeaderAsItWas)
{
    struct Case
    {
        const char* name;
        // Changes the prepared sector before it is passed on. It is empty for the cases that only
        // vary the size.
        std::function<void(std::vector<uint8_t>&)> spoil;
        // The size SetData is told, which may be less than the buffer really holds.
        size_t size;
        const char* message;
    };
    // The cases follow the order of the checks: size, magic, version, icons sector. Size 536 has
    // no byte beyond the base header, and 543 is one short of the 8 bytes that precede the name
    // records. Where both magic and version are wrong, the magic must be the one reported.
    const Case cases[] = {
        {"base header only", nullptr, 536, "PreCondition size > BaseHeaderSize"},
        {"names header cut", nullptr, 543, "PreCondition size >= headerSize"},
        {"more than a sector", nullptr, 4097, "PreCondition size <= sizeof(*this)"},
        {"wrong magic", [](std::vector<uint8_t>& s) { s[2] = 'X'; }, 4096, "PreCondition HasMagic()"},
        {"magic without its zero", [](std::vector<uint8_t>& s) { s[3] = 1; }, 4096, "PreCondition HasMagic()"},
        {"wrong magic and version", [](std::vector<uint8_t>& s) { s[0] = 0, Put32(s, 4, 7); }, 4096,
         "PreCondition HasMagic()"},
        {"newer version", [](std::vector<uint8_t>& s) { Put32(s, 4, 0x00050200); }, 4096,
         "PreCondition HeaderVersion() == CurrentVersion 0.5.2.0/0.5.1.0"},
        {"version zero", [](std::vector<uint8_t>& s) { Put32(s, 4, 0); }, 4096,
         "PreCondition HeaderVersion() == CurrentVersion 0.0.0.0/0.5.1.0"},
        {"icons sector 1", [](std::vector<uint8_t>& s) { Put32(s, 12, 1); }, 4096,
         "PreCondition IconsSectorInRange() icons sector 1 is outside 2..23"},
        {"icons sector 24", [](std::vector<uint8_t>& s) { Put32(s, 12, 24); }, 4096,
         "PreCondition IconsSectorInRange() icons sector 24 is outside 2..23"},
        {"icons sector huge", [](std::vector<uint8_t>& s) { Put32(s, 12, 0xFFFFFFFF); }, 4096,
         "PreCondition IconsSectorInRange() icons sector 4294967295 is outside 2..23"},
    };

    // Differs from the rejected layout in count and names, so even a partial copy would show in
    // the comparison.
    PackLayout kept;
    kept.iconsCount = 2;
    kept.names = {"kept", "too"};
    const std::vector<uint8_t> keptSector = HeaderSector(kept);

    for (const Case& c : cases) {
        PackLayout layout;
        layout.iconsCount = 5;
        layout.names = {"rejected"};
        std::vector<uint8_t> data = HeaderSector(layout);
        // One byte more than a sector, so that the 4097-byte case points at memory that exists.
        data.resize(4097, 0);
        // Calling an empty std::function throws, so the size-only cases skip it.
        if (c.spoil)
            c.spoil(data);

        // A new header is filled with good data for each case, so one failure cannot carry over
        // into the next.
        Header header;
        header.SetData(keptSector.data(), keptSector.size());
        EXPECT_EQ(c.message, WhatOf<Exception::PreCondition>([&] { header.SetData(data.data(), c.size); }, "no throw"))
            << c.name;
        EXPECT_EQ(keptSector, Bytes(header)) << c.name;
    }
}

// Catches counts that wrap in 32 bits or round the icon sectors the wrong way.
TEST(SkivelHeaderTest, SectorCountsAndTotalSize)
{
    struct Case
    {
        uint32_t icons;
        uint32_t screens;
        // The results are 64 bits wide because two sectors for each of 4294967295 screens no
        // longer fit in 32.
        uint64_t iconSectors;
        uint64_t screenSectors;
        uint64_t totalSize;
    };
    constexpr uint32_t most = std::numeric_limits<uint32_t>::max();
    // Icon sectors round up: 10 icons take one, 11 take two. A screen takes two, so 11 icons and 1
    // screen make 1 + 2 + 2 sectors, or 20480 bytes. For the largest icon count, adding 9 in 32
    // bits before dividing by 10 would wrap to 8 and give no sector instead of 429496730.
    const Case cases[] = {
        {0, 0, 0, 0, 4096},
        {1, 0, 1, 0, 8192},
        {10, 0, 1, 0, 8192},
        {11, 0, 2, 0, 12288},
        {11, 1, 2, 2, 20480},
        {0, 3, 0, 6, 7 * 4096},
        {most, 0, 429496730, 0, (1 + uint64_t{429496730}) * 4096},
        {0, most, 0, 2 * uint64_t{most}, (1 + 2 * uint64_t{most}) * 4096},
        {most, most, 429496730, 2 * uint64_t{most}, (1 + 429496730 + 2 * uint64_t{most}) * 4096},
    };
    for (const Case& c : cases) {
        Header header;
        // The counts are set directly, without SetData, so the sums are tested on their own.
        header.iconsCount = c.icons;
        header.screensCount = c.screens;
        EXPECT_EQ(c.iconSectors, header.IconsSectorCount()) << c.icons << " icons";
        EXPECT_EQ(c.screenSectors, header.ScreensSectorCount()) << c.screens << " screens";
        EXPECT_EQ(c.totalSize, header.TotalSize()) << c.icons << " icons, " << c.screens << " screens";
    }
}

// Catches a name view that trusts a used-bytes word larger than the records.
TEST(SkivelHeaderTest, UsedBytesOfTheNamesAreClampedToTheirCapacity)
{
    PackLayout layout;
    layout.names = {"one", "two"};
    // The builder would store 8 used bytes for these two names. The override puts in a word far
    // beyond the array.
    layout.overrideUsedBytes = true;
    layout.usedBytes = 0xFFFFFFFF;
    const std::vector<uint8_t> sector = HeaderSector(layout);

    Header header;
    header.SetData(sector.data(), sector.size());
    // The stored word stays as the file has it, and only UsedBytes limits it, to 3560 - 8 = 3552.
    EXPECT_EQ(0xFFFFFFFFu, header.iconsNames.StoredUsedBytes());
    EXPECT_EQ(3552u, header.iconsNames.UsedBytes());
    // The zero bytes after the two names read as empty names, up to the array's end.
    const std::vector<std::string> names = Names(header);
    // "one" and "two" take 8 bytes with their zeros, and each of the other 3544 bytes is an empty
    // name. The assertion stops the test before the indexing below if the list is shorter.
    ASSERT_EQ(2u + (3552u - 8u), names.size());
    EXPECT_EQ("one", names[0]);
    EXPECT_EQ("two", names[1]);
    EXPECT_EQ("", names.back());
}

TEST(SkivelHeaderTest, VersionWordsShowTheirBytesMostSignificantFirst)
{
    EXPECT_EQ("0.5.1.0", PackVersionText(0x00050100));
    EXPECT_EQ("1.2.3.4", PackVersionText(0x01020304));
    // A byte of 0xFF must print as 255, not as a negative number.
    EXPECT_EQ("255.0.0.255", PackVersionText(0xFF0000FF));
}
