// Module kind letters, names and the words of the device option.
#include "vorduc/ModuleType.h"

#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Oru::DevireController::Vorduc::ModuleType;
using Oru::DevireController::Vorduc::ModuleTypeHelper;

namespace {

int Parsed(const char* text, bool& ok)
{
    ModuleType type = ModuleType::A_10Buttons;
    ok = ModuleTypeHelper::TryParse(text, type);
    return static_cast<int>(type);
}

} // namespace

// Catches letters matched without case, words mapped to the wrong type, and a refused word leaving a type behind.
TEST(ModuleTypeTest, TryParseWordsLettersAndNames)
{
    const struct
    {
        const char* text;
        bool ok;
        int type;
    } cases[] = {
        {"C", true, 3},           {"c", false, 0xFF},      {"7", true, 2},          {"F", true, 6},
        {"U", true, 7},           {"A", true, 0},          {"10", true, 1},         {"c_tbar", true, 3},
        {"C_TBAR", true, 3},      {"tbar", true, 3},       {"Tbar", true, 3},       {"jog", true, 4},
        {"Jog", true, 4},         {"d_jog", true, 4},      {"unknown", true, 7},    {"ALL", true, 0xFF},
        {"all", true, 0xFF},      {"_all", true, 0xFF},    {"_ALL", true, 0xFF},    {"", true, 0xFF},
        {nullptr, true, 0xFF},    {"E-10Keys", true, 3},   {"f-4keys", true, 7},    {"reserved6", true, 5},
        {"reserved7", true, 6},   {"G_10Buttons", true, 1}, {"f_4buttons", true, 6}, {"x", false, 0xFF},
        {"CC", false, 0xFF},      {"C_TBar ", false, 0xFF}, {"8", false, 0xFF},      {"allx", false, 0xFF},
    };
    for (const auto& c : cases) {
        bool ok = false;
        const int type = Parsed(c.text, ok);
        const char* shown = c.text != nullptr ? c.text : "(null)";
        EXPECT_EQ(c.ok, ok) << shown;
        EXPECT_EQ(c.type, type) << shown;
    }
}

// Catches a refusal that is not std::invalid_argument or loses the text.
TEST(ModuleTypeTest, ParseThrowsWithTheText)
{
    EXPECT_EQ("ModuleType cannot parse x", Oru::Testing::WhatOf<std::invalid_argument>(
                                               [] { ModuleTypeHelper::Parse("x"); }, "no exception"));
    EXPECT_EQ(ModuleType::C_TBar, ModuleTypeHelper::Parse("C"));
    EXPECT_EQ(ModuleType::All, ModuleTypeHelper::Parse(nullptr));
}

// Catches reads past the letter and name tables.
TEST(ModuleTypeTest, LettersAndNamesAtTheTableEdges)
{
    EXPECT_EQ('U', ModuleTypeHelper::ToLetter(ModuleType::Unknown));
    EXPECT_EQ('U', ModuleTypeHelper::ToLetter(ModuleType::All));
    EXPECT_EQ('U', ModuleTypeHelper::ToLetter(static_cast<ModuleType>(-1)));
    EXPECT_EQ('\0', ModuleTypeHelper::ToLetter(static_cast<ModuleType>(8)));
    EXPECT_EQ('\0', ModuleTypeHelper::ToLetter(static_cast<ModuleType>(9)));
    EXPECT_EQ('C', ModuleTypeHelper::ToLetter(ModuleType::C_TBar));
    EXPECT_STREQ("", ModuleTypeHelper::ToString(ModuleType::All));
    EXPECT_STREQ("", ModuleTypeHelper::ToString(static_cast<ModuleType>(10)));
    EXPECT_STREQ("Unknown", ModuleTypeHelper::ToString(static_cast<ModuleType>(8)));
    EXPECT_STREQ("C_TBar", ModuleTypeHelper::ToString(ModuleType::C_TBar));
    EXPECT_STREQ("A_10Buttons", ModuleTypeHelper::ToString(ModuleType::A_10Buttons));
    // Two NUL characters end the letter table.
    EXPECT_EQ(0, std::char_traits<char>::compare(ModuleTypeHelper::_letters, "AGBCDEFU\0\0", 10));
}

// Catches lower-case letters accepted or a failed letter leaving the previous type.
TEST(ModuleTypeTest, TryParseLetter)
{
    const std::pair<char, int> cases[] = {{'A', 0}, {'G', 1}, {'B', 2}, {'C', 3}, {'D', 4},
                                          {'E', 5}, {'F', 6}, {'U', 7}, {'\0', 8}};
    for (const auto& [letter, expected] : cases) {
        ModuleType type = ModuleType::All;
        EXPECT_TRUE(ModuleTypeHelper::TryParseLetter(letter, type)) << int(letter);
        EXPECT_EQ(expected, static_cast<int>(type)) << int(letter);
    }
    for (const char letter : {'a', 'c', 'H', 'Z', '1'}) {
        ModuleType type = ModuleType::A_10Buttons;
        EXPECT_FALSE(ModuleTypeHelper::TryParseLetter(letter, type)) << letter;
        EXPECT_EQ(ModuleType::All, type) << letter;
    }
}

// Catches a reader that takes signs or a second "0x", or reads more than four digits.
TEST(ModuleTypeTest, TryParseModuleId)
{
    const struct
    {
        const char* id;
        bool ok;
        int type;
    } cases[] = {
        {"0x0003", true, 3}, {"0x00FF", false, 0xFF}, {"0x00ff", false, 0xFF}, {"0x0100", true, 0x100},
        {"0xZZZZ", true, 0}, {"0x", true, 0},          {"0x  3C", true, 0x3C},  {"0x12345", true, 0x1234},
        {"0x3Z", true, 3},   {"0x-1", true, 0},        {"0x0x12", true, 0},
    };
    for (const auto& c : cases) {
        ModuleType type = ModuleType::A_10Buttons;
        EXPECT_EQ(c.ok, ModuleTypeHelper::TryParseModuleId(c.id, type)) << c.id;
        EXPECT_EQ(c.type, static_cast<int>(type)) << c.id;
    }
    ModuleType type;
    EXPECT_THROW(ModuleTypeHelper::TryParseModuleId("0", type), std::out_of_range);
}
