// Module position letters and names.
#include "Oru/DevireController/ModulePosition.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace Oru::DevireController;

TEST(ModulePositionTest, TryParseLettersReadsThreeUpperCaseLetters)
{
    const struct
    {
        const char* letters;
        int position;
        bool result;
    } cases[] = {
        {"TLI", 14, true}, {"BRE", 0, true}, {"BLI", 6, true}, {"TRE", 8, true},
        // Characters after the third are not looked at.
        {"TRIX", 10, true},
        // A mismatch keeps the flags read before it.
        {"TLX", 12, false}, {"TX", 8, false},
        {"tli", 0, false},
        // A short text fails at its end without being read past it.
        {"TL", 12, false}, {"", 0, false}, {nullptr, 0, false},
    };
    for (const auto& c : cases) {
        const char* shown = c.letters == nullptr ? "(null)" : c.letters;
        ModulePosition position = ModulePosition::Any;
        EXPECT_EQ(c.result, ModulePositionHelper::TryParseLetters(c.letters, position)) << shown;
        EXPECT_EQ(c.position, static_cast<int>(position)) << shown;
    }
}

TEST(ModulePositionTest, LettersAndNamesComeFromTheThreeFlags)
{
    const struct
    {
        int position;
        const char* letters;
        const char* name;
    } cases[] = {
        {14, "TLI", "TopLeft"},
        {0, "BRE", "BottomRight extern"},
        {2, "BRI", "BottomRight"},
        {12, "TLE", "TopLeft extern"},
        {6, "BLI", "BottomLeft"},
        {8, "TRE", "TopRight extern"},
        // Bits other than 8, 4 and 2 are not looked at.
        {0xF0, "BRE", "BottomRight extern"},
        {0xFF, "TLI", "TopLeft"},
    };
    for (const auto& c : cases) {
        const auto position = static_cast<ModulePosition>(c.position);
        EXPECT_EQ(c.letters, ModulePositionHelper::GetLetters(position)) << c.position;
        EXPECT_EQ(c.name, ModulePositionHelper::GetName(position)) << c.position;
        std::ostringstream stream;
        stream << position;
        EXPECT_EQ(c.letters, stream.str()) << c.position;
    }
}
