// Packet-trace flags from words and letters, and their text.
#include "Oru/DevireController/Communication/PacketLoggerFlags.h"

#include "Oru/Wy/Core/BaseException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using Oru::DevireController::Communication::PacketLoggerFlags;
using Oru::DevireController::Communication::PacketLoggerFlagsHelper;

namespace {

uint32_t Bits(PacketLoggerFlags flags)
{
    return static_cast<uint32_t>(flags);
}

struct ParseCase
{
    const char* text;
    bool parses;
    uint32_t bits;
};

} // namespace

TEST(PacketLoggerFlagsTest, TryParseTable)
{
    const ParseCase cases[] = {
        {nullptr, true, 0},
        {"", true, 0},
        {"none", true, 0},
        {"NoNe", true, 0},
        {"0", true, 0},
        {"P", true, 0x020},
        {"protocol", true, 0x020},
        {"PROTOCOL", true, 0x020},
        {"Default", true, 0x923},
        {"id", true, 0x003},
        {"ALL", true, 0xFFF},
        {"handle", true, 0x001},
        {"newnotifications", true, 0x100},
        {"AllNotifications", true, 0x200},
        {"fatal", true, 0x800},
        // Letters are case-sensitive: n/N and w/W name different flags.
        {"n", true, 0x002},
        {"N", true, 0x100},
        {"w", true, 0x400},
        {"W", true, 0x004},
        {"H", true, 0x001},
        {"R", true, 0x008},
        {"D", true, 0x010},
        {"E", true, 0x040},
        {"T", true, 0x080},
        {"A", true, 0x200},
        {"F", true, 0x800},
        // A lower-case letter that the table does not hold is no flag.
        {"p", false, 0},
        {"x", false, 0},
        {"1", false, 0},
        // One text names one flag or group.
        {"Handle|Name", false, 0},
        {"protocol ", false, 0},
        {"HP", false, 0},
    };
    for (const ParseCase& c : cases) {
        PacketLoggerFlags flags = PacketLoggerFlags::All;
        EXPECT_EQ(c.parses, PacketLoggerFlagsHelper::TryParse(c.text, flags)) << (c.text ? c.text : "null");
        EXPECT_EQ(c.bits, Bits(flags)) << (c.text ? c.text : "null");
    }
}

// Every letter of the table maps to the bit of its position; other characters fail and clear the flags.
TEST(PacketLoggerFlagsTest, TryParseLetterCoversTheTable)
{
    const std::string letters = "0HnWRDPETNAwF";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        PacketLoggerFlags flags = PacketLoggerFlags::All;
        ASSERT_TRUE(PacketLoggerFlagsHelper::TryParseLetter(letters[i], flags)) << letters[i];
        EXPECT_EQ(i == 0 ? 0u : 1u << (i - 1), Bits(flags)) << letters[i];
    }
    for (const char other : {'x', 'h', 'a', '\0', ' ', '|'}) {
        PacketLoggerFlags flags = PacketLoggerFlags::All;
        EXPECT_FALSE(PacketLoggerFlagsHelper::TryParseLetter(other, flags));
        EXPECT_EQ(0u, Bits(flags));
    }
}

TEST(PacketLoggerFlagsTest, ParseThrowsWithTheText)
{
    EXPECT_EQ(0x923u, Bits(PacketLoggerFlagsHelper::Parse("default")));
    try {
        PacketLoggerFlagsHelper::Parse("bogus");
        FAIL() << "no exception";
    } catch (const Oru::Wy::Core::BaseException& e) {
        EXPECT_STREQ("PacketLoggerFlags cannot parse bogus", e.what());
    }
}

TEST(PacketLoggerFlagsTest, ToStringTable)
{
    const struct
    {
        uint32_t bits;
        const char* text;
    } cases[] = {
        {0, "None"},
        {0x003, "Handle|Name"},
        {0x923, "Handle|Name|Protocol|NewNotifications|Fatal"},
        {0xFFF,
         "Handle|Name|Write|Read|Data|Protocol|Elapsed|Timeout|NewNotifications|AllNotifications|Warning|Fatal"},
        {0x800, "Fatal"},
        // Bits beyond the twelve are not given a flag's name.
        {0x1003, "Handle|Name|0x1000"},
        {0x2000, "0x2000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, PacketLoggerFlagsHelper::ToString(static_cast<PacketLoggerFlags>(c.bits))) << c.bits;
}

// Every name that ToString writes parses back to its bit.
TEST(PacketLoggerFlagsTest, NamesParseBack)
{
    for (uint32_t bit = 1; bit <= 0x800; bit <<= 1) {
        PacketLoggerFlags flags = PacketLoggerFlags::None;
        const std::string name = PacketLoggerFlagsHelper::ToString(static_cast<PacketLoggerFlags>(bit));
        ASSERT_TRUE(PacketLoggerFlagsHelper::TryParse(name.c_str(), flags)) << name;
        EXPECT_EQ(bit, Bits(flags)) << name;
    }
}
