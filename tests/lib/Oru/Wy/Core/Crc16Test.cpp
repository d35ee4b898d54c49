// CRC-16/ARC values and chunked CRCs.
#include "Oru/Wy/Core/Crc16.h"
#include "Oru/Wy/Core/Exception.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using Oru::Wy::Core::Crc16;

// Pins the CRC variant: 0xBB3D is the well-known CRC-16/ARC check value for the ASCII digits 1 to
// 9, so a different polynomial, bit order or start value fails here.
TEST(Crc16Test, CatalogueCheckValue)
{
    // A brace list of characters has no terminator, so sizeof gives 9 and no zero byte enters the
    // CRC.
    const unsigned char digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    Crc16 crc;
    EXPECT_EQ(0xBB3D, crc.Value(digits, sizeof digits));
}

TEST(Crc16Test, TableEntries)
{
    const std::pair<unsigned char, uint16_t> cases[] = {{1, 0xC0C1}, {2, 0xC181}, {255, 0x4040}, {0, 0}};
    for (const auto& [byte, expected] : cases) {
        // The register carries over between calls, so each case needs a fresh object to start from
        // 0.
        Crc16 crc;
        EXPECT_EQ(expected, crc.Next(byte)) << int(byte);
    }
}

TEST(Crc16Test, EmptyInputLeavesRegisterAndSplitsCompose)
{
    std::vector<unsigned char> data(100);
    std::iota(data.begin(), data.end(), 7);
    Crc16 whole;
    const uint16_t expected = whole.Value(data.data(), 100);

    Crc16 split;
    split.Value(data.data(), 40);
    const uint16_t mid = split.GetValue();
    // Zero bytes read from a null pointer, or a fill byte repeated zero times, must return the
    // register as it stood after 40 bytes.
    EXPECT_EQ(mid, split.Value(nullptr, 0));
    EXPECT_EQ(mid, split.Value(0xFF, 0));
    EXPECT_EQ(expected, split.Value(data.data() + 40, 60));

    Crc16 repeated, fed;
    repeated.Value(0xFF, 5);
    const unsigned char five[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(fed.Value(five, 5), repeated.GetValue());
}

TEST(Crc16Test, GetValuesPadsLastChunk)
{
    std::vector<unsigned char> data(5000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 31 + 3);
    // 5000 bytes in chunks of 4096 leave 904 for the second chunk, which is filled up with 3192
    // bytes of 0xFF (904 + 3192 = 4096).
    const auto values = Crc16::GetValues(data.data(), 5000, 4096, 0xFF);
    ASSERT_EQ(2u, values.size());

    Crc16 first;
    EXPECT_EQ(first.Value(data.data(), 4096), values[0]);
    Crc16 last;
    last.Value(data.data() + 4096, 904);
    EXPECT_EQ(last.Value(0xFF, 3192), values[1]);

    // An exact multiple of the chunk size gets no extra chunk made of padding alone.
    EXPECT_EQ(1u, Crc16::GetValues(data.data(), 4096, 4096, 0).size());
}

TEST(Crc16Test, GetValuesEdges)
{
    const unsigned char byte = 1;
    EXPECT_TRUE(Crc16::GetValues(&byte, 0, 16, 0).empty());
    EXPECT_TRUE(Crc16::GetValues(&byte, -5, 16, 0).empty());
    // A chunk of 0 would make no progress.
    try {
        Crc16::GetValues(&byte, 1, 0, 0);
        FAIL();
    } catch (const Oru::Wy::Core::Exception::PreCondition& e) {
        EXPECT_STREQ("PreCondition chunk > 0", e.what());
    }
}

// Catches a start value that is ignored or restarts the register.
TEST(Crc16Test, StartValueContinues)
{
    const unsigned char digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    Crc16 first;
    first.Value(digits, 4);
    // The register after "1234" seeds a second object; feeding it "56789" must end at the same
    // 0xBB3D as one pass over all nine digits.
    Crc16 continued(first.GetValue());
    EXPECT_EQ(first.GetValue(), continued.GetValue());
    EXPECT_EQ(0xBB3D, continued.Value(digits + 4, 5));
    EXPECT_EQ(0xC0C1, Crc16(0).Next(1));
}
