// Position letters and names.
#include "vorduc/ModulePosition.h"

#include <gtest/gtest.h>

using Oru::DevireController::Vorduc::ModulePosition;
using Oru::DevireController::Vorduc::ModulePositionHelper;

// Catches lower-case letters accepted, a short text read past its end, and wrong bits.
TEST(ModulePositionTest, TryParseLetters)
{
    const struct
    {
        const char* letters;
        bool ok;
        int position;
    } cases[] = {
        {"TLI", true, 14}, {"TLE", true, 12}, {"BRE", true, 0}, {"BRI", true, 2},  {"TRE", true, 8},
        {"BLE", true, 4},  {"TLIX", true, 14}, {"TL", false, 12}, {"tle", false, 0}, {"", false, 0},
        {"XLE", false, 0}, {"TXE", false, 8},  {"TLX", false, 12}, {"T", false, 8},
    };
    for (const auto& c : cases) {
        // Starting from 0xFF shows that a refused parse writes the position too: the empty text
        // has to leave 0, not 255.
        auto position = static_cast<ModulePosition>(0xFF);
        EXPECT_EQ(c.ok, ModulePositionHelper::TryParseLetters(c.letters, position)) << c.letters;
        EXPECT_EQ(c.position, static_cast<int>(position)) << c.letters;
    }
    ModulePosition position;
    EXPECT_FALSE(ModulePositionHelper::TryParseLetters(nullptr, position));
}

// Catches the extern suffix tied to the wrong bit.
TEST(ModulePositionTest, LettersAndNames)
{
    // Bit 2 decides the suffix: 14 has it and is plain TopLeft, 12 lacks it and becomes TopLeft
    // extern.
    const struct
    {
        int position;
        const char* letters;
        const char* name;
    } cases[] = {
        {14, "TLI", "TopLeft"},         {12, "TLE", "TopLeft extern"}, {2, "BRI", "BottomRight"},
        {0, "BRE", "BottomRight extern"}, {8, "TRE", "TopRight extern"}, {6, "BLI", "BottomLeft"},
    };
    for (const auto& c : cases) {
        const auto position = static_cast<ModulePosition>(c.position);
        EXPECT_EQ(c.letters, ModulePositionHelper::GetLetters(position)) << c.position;
        EXPECT_EQ(c.name, ModulePositionHelper::GetName(position)) << c.position;
    }
}
