// The flash CRC and the expected CRCs of built-in sectors.
#include "vorduc/Crc.h"
#include "vorduc/IconInfo.h"

#include "Oru/Wy/Core/Crc16.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

uint16_t Crc(uint16_t start, const std::vector<uint8_t>& data)
{
    return crc_continouscalc(start, data.data(), static_cast<uint16_t>(data.size()));
}

} // namespace

// Catches a wrong polynomial, reflection or start value.
TEST(CrcTest, CheckValues)
{
    const char* digits = "123456789";
    EXPECT_EQ(0xBB3D, crc_continouscalc(0, reinterpret_cast<const uint8_t*>(digits), 9));
    EXPECT_EQ(0x6000, Crc(0, std::vector<uint8_t>(4096, 0xFF)));
    EXPECT_EQ(0, Crc(0, std::vector<uint8_t>(4096, 0)));
    EXPECT_EQ(0x1234, crc_continouscalc(0x1234, nullptr, 0));
    EXPECT_EQ(0xC0C1, crc_next(0, 1));
}

// Catches a computation that restarts instead of continuing from the given value.
TEST(CrcTest, ContinuesFromTheGivenValue)
{
    std::vector<uint8_t> data(300);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    const uint16_t whole = Crc(0, data);
    const uint16_t first = Crc(0, std::vector<uint8_t>(data.begin(), data.begin() + 120));
    EXPECT_EQ(whole, Crc(first, std::vector<uint8_t>(data.begin() + 120, data.end())));
    uint16_t stepped = 0;
    for (const uint8_t byte : data)
        stepped = crc_next(stepped, byte);
    EXPECT_EQ(whole, stepped);
    EXPECT_EQ(whole, Oru::Wy::Core::Crc16().Value(data.data(), 300));
}

// Catches a last slice that is not padded with 0xFF, or an extra slice for exact multiples.
TEST(CrcTest, GetSectorCrc)
{
    std::vector<uint8_t> hundred(100);
    for (std::size_t i = 0; i < hundred.size(); ++i)
        hundred[i] = static_cast<uint8_t>(i + 1);
    std::vector<uint8_t> padded = hundred;
    padded.resize(4096, 0xFF);
    EXPECT_EQ(std::vector<uint16_t>{Crc(0, padded)}, GetSectorCrc(hundred, 4096));

    std::vector<uint8_t> two(8192, 0xFF);
    two[5000] = 0;
    const auto crcs = GetSectorCrc(two, 4096);
    ASSERT_EQ(2u, crcs.size());
    EXPECT_EQ(0x6000, crcs[0]);
    EXPECT_EQ(Crc(0, std::vector<uint8_t>(two.begin() + 4096, two.end())), crcs[1]);
    EXPECT_TRUE(GetSectorCrc({}, 4096).empty());
}

// Catches sectors mapped to the wrong icon or screen half, and CRCs for sectors without built-in content.
TEST(CrcTest, ExpectedCrcOfBuiltInSectors)
{
    EXPECT_EQ(0, GetCrc(0));
    EXPECT_EQ(0, GetCrc(1));
    for (const int icon : {0, 5, 216}) {
        std::vector<uint8_t> sector(GetIconData(icon), GetIconData(icon) + 384);
        sector.resize(4096, 0xFF);
        EXPECT_EQ(Crc(0, sector), GetCrc(static_cast<uint16_t>(2 + icon))) << icon;
    }
    EXPECT_EQ(0, GetCrc(2 + 217));
    EXPECT_EQ(0, GetCrc(246));
    // Screen 0 is black, screen 1 white.
    EXPECT_EQ(0, GetCrc(247));
    EXPECT_EQ(0, GetCrc(248));
    EXPECT_EQ(0x6000, GetCrc(249));
    EXPECT_EQ(0x6000, GetCrc(250));
    for (const int screen : {2, 3}) {
        const uint8_t* data = GetScreenData(screen);
        const auto sector = static_cast<uint16_t>(247 + 2 * screen);
        EXPECT_EQ(Crc(0, std::vector<uint8_t>(data, data + 4096)), GetCrc(sector)) << screen;
        EXPECT_EQ(Crc(0, std::vector<uint8_t>(data + 4096, data + 8192)), GetCrc(sector + 1)) << screen;
        EXPECT_NE(GetCrc(sector), GetCrc(sector + 1)) << screen;
    }
    EXPECT_EQ(0, GetCrc(255));
    EXPECT_EQ(0, GetCrc(256));
}

// Catches a sliced computation that differs from the byte-wise one at some length or start value.
TEST(CrcTest, EveryLengthAndStartAsTheByteWiseCrc)
{
    std::vector<uint8_t> data(100);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 37 + 11);
    for (const uint16_t start : {0x0000, 0x1234, 0xFFFF})
        for (uint16_t length = 0; length <= data.size(); ++length)
            EXPECT_EQ(Oru::Wy::Core::Crc16(start).Value(data.data(), length),
                      crc_continouscalc(start, data.data(), length))
                << start << ' ' << length;
}
