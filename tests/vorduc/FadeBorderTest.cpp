// The icon frame: which types get one, at which level, and which pixels it touches.
#include "vorduc/FadeBorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A recognisable picture: every byte 0x96 (high nibble 9, low nibble 6).
std::vector<uint8_t> Picture()
{
    return std::vector<uint8_t>(384, 0x96);
}

// Catches a wrong parity rule, a framed type left alone or an unframed type changed.
TEST(FadeBorderTest, TypesAndLevels)
{
    const struct
    {
        unsigned type;
        int level;  // 0 for unchanged
    } cases[] = {{0, 3}, {1, 0}, {95, 0}, {96, 3}, {97, 15}, {198, 3}, {199, 0}, {212, 0}, {213, 15}, {214, 3},
                 {216, 3}};
    for (const auto& c : cases) {
        std::vector<uint8_t> pixels = Picture();
        FadeBorder(static_cast<IconType>(c.type), pixels);
        if (c.level == 0) {
            EXPECT_EQ(Picture(), pixels) << c.type;
            continue;
        }
        const auto both = static_cast<uint8_t>(c.level * 0x11);
        EXPECT_EQ(both, pixels[0]) << c.type;
        EXPECT_EQ(both, pixels[23]) << c.type;
        EXPECT_EQ(both, pixels[383]) << c.type;
        EXPECT_EQ(static_cast<uint8_t>(c.level << 4 | 6), pixels[24]) << c.type;
        EXPECT_EQ(static_cast<uint8_t>(0x90 | c.level), pixels[47]) << c.type;
    }
}

// Catches a frame that spills into the inner pixels or misses a row.
TEST(FadeBorderTest, OnlyTheBorderChanges)
{
    std::vector<uint8_t> pixels = Picture();
    FadeBorder(IconType::ALL_Selected, pixels);
    for (std::size_t row = 0; row < 16; ++row)
        for (std::size_t column = 0; column < 24; ++column) {
            const uint8_t byte = pixels[row * 24 + column];
            uint8_t expected = 0x96;
            if (row == 0 || row == 15)
                expected = 0xFF;
            else if (column == 0)
                expected = 0xF6;
            else if (column == 23)
                expected = 0x9F;
            EXPECT_EQ(expected, byte) << row << ':' << column;
        }
}

// Catches writes past a picture that is not a whole icon.
TEST(FadeBorderTest, OtherSizesAreLeftAlone)
{
    std::vector<uint8_t> shortPicture(100, 0x96);
    FadeBorder(IconType::empty, shortPicture);
    EXPECT_EQ(std::vector<uint8_t>(100, 0x96), shortPicture);
    std::vector<uint8_t> none;
    FadeBorder(IconType::empty, none);
    EXPECT_TRUE(none.empty());
}

} // namespace
