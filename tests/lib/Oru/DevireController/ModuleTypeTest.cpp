// Module type letters, names, aliases and the parsing of product strings and user texts.
#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/ModuleType.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

using namespace Oru::DevireController;

namespace {
// Expected spellings of one module type. ToString gives back name, while Parse takes name as well
// as alias.
struct TypeRow
{
    ModuleType type;
    char letter;
    const char* name;
    const char* alias;
};

// Row order carries no meaning, since the numeric value comes from the enumerator itself. A new
// module type needs a row here to be covered by the round trip.
constexpr TypeRow Types[] = {
    {ModuleType::A_10Buttons, 'A', "A 10Buttons", "10"},   {ModuleType::G_10ButtonsV2, 'G', "G_10ButtonsV2", "10V2"},
    {ModuleType::B_7Buttons, 'B', "B 7Buttons", "W"},      {ModuleType::C_TBar, 'C', "C TBar", "Tbar"},
    {ModuleType::D_Jog, 'D', "D Jog", "Jog"},              {ModuleType::E_10Buttons, 'E', "E 10Buttons", "E-10Keys"},
    {ModuleType::F_4Buttons, 'F', "F 4Buttons", "F-4Keys"},
};
} // namespace

TEST(ModuleTypeTest, EveryTypeHasItsValueLetterNameAndAlias)
{
    for (const auto& row : Types) {
        const int value = static_cast<int>(row.type);
        EXPECT_EQ(row.letter, ModuleTypeHelper::ToLetter(row.type)) << value;
        EXPECT_STREQ(row.name, ModuleTypeHelper::ToString(row.type)) << value;

        // None is not in the table, so a TryParseLetter that returned true without storing a type
        // would fail the next comparison.
        ModuleType parsed = ModuleType::None;
        EXPECT_TRUE(ModuleTypeHelper::TryParseLetter(row.letter, parsed));
        EXPECT_EQ(row.type, parsed);
        EXPECT_TRUE(ModuleTypeHelper::TryParse(value, parsed));
        EXPECT_EQ(row.type, parsed);
        EXPECT_EQ(row.type, ModuleTypeHelper::Parse(row.name));
        EXPECT_EQ(row.type, ModuleTypeHelper::Parse(row.alias));
        EXPECT_EQ(row.type, ModuleTypeHelper::Parse(value));
    }
}

TEST(ModuleTypeTest, ValuesOutsideTheTableAreUnknown)
{
    // 0x100 has a low byte of zero, so a lookup that narrowed the value to eight bits would take
    // it for 0 instead of reporting it as unknown.
    for (const auto type : {ModuleType::None, static_cast<ModuleType>(7), static_cast<ModuleType>(0x100)}) {
        EXPECT_EQ('U', ModuleTypeHelper::ToLetter(type));
        EXPECT_STREQ("Unknown", ModuleTypeHelper::ToString(type));
    }
    // A refused value still overwrites the output: type starts as A_10Buttons and must end as
    // None, so a caller's preset default does not survive.
    for (const int value : {-1, 7, 9, 0xFFFF}) {
        ModuleType type = ModuleType::A_10Buttons;
        EXPECT_FALSE(ModuleTypeHelper::TryParse(value, type)) << value;
        EXPECT_EQ(ModuleType::None, type);
    }
    // Letters are case-sensitive, and 'U' does not parse back although ToLetter returns it for
    // unknown types.
    for (const char letter : {'a', 'U', 'H', '0', '\0'}) {
        ModuleType type = ModuleType::A_10Buttons;
        EXPECT_FALSE(ModuleTypeHelper::TryParseLetter(letter, type)) << letter;
        EXPECT_EQ(ModuleType::None, type);
    }
}

// Reading stops at the first character that is no hexadecimal digit and after four digits at most:
// 0x00031 gives 3 from 0003, not 0x31. With no digit at all the result is 0 and still true. Among
// these cases only 0xFFFF returns false, and even then the parsed number is stored.
TEST(ModuleTypeTest, TryParseModuleIdReadsTheHexadecimalDigitsAfter0x)
{
    const struct
    {
        const char* text;
        uint16_t type;
        bool result;
    } cases[] = {
        {"0x0003 BLI", 3, true},  {"0xFFFF", 0xFFFF, false}, {"0xffff TLE", 0xFFFF, false},
        {"0xzz", 0, true},        {"0x", 0, true},           {"0x0006", 6, true},
        {"0x00031", 3, true},     {"0x1234", 0x1234, true},  {"0x3 boot TRE", 3, true},
    };
    for (const auto& c : cases) {
        ModuleType type = ModuleType::A_10Buttons;
        EXPECT_EQ(c.result, ModuleTypeHelper::TryParseModuleId(c.text, type)) << c.text;
        EXPECT_EQ(c.type, static_cast<uint16_t>(type)) << c.text;
    }
}

// Two characters are the minimum: 0x alone parses as 0 above, while anything shorter throws
// instead of returning false.
TEST(ModuleTypeTest, TryParseModuleIdOfAShortTextThrowsOutOfRange)
{
    ModuleType type;
    EXPECT_THROW(ModuleTypeHelper::TryParseModuleId("0", type), std::out_of_range);
    EXPECT_THROW(ModuleTypeHelper::TryParseModuleId("", type), std::out_of_range);
}

// Null and empty text select All. A digit in a text is not simply the numeric value: "7" gives
// B_7Buttons although the integer 7 is refused, and "10" is the alias of A. Names and aliases
// ignore case but must match as a whole, so a trailing blank is refused. LEVER and Dial are
// further words that the Types table does not list.
TEST(ModuleTypeTest, TryParseAcceptsWhatUsersWrite)
{
    const struct
    {
        const char* text;
        ModuleType type;
        bool result;
    } cases[] = {
        {nullptr, ModuleType::All, true},
        {"", ModuleType::All, true},
        {"ALL", ModuleType::All, true},
        {"all", ModuleType::All, true},
        {"0", ModuleType::A_10Buttons, true},
        {"6", ModuleType::F_4Buttons, true},
        {"7", ModuleType::B_7Buttons, true},
        {"W", ModuleType::B_7Buttons, true},
        {"8", ModuleType::None, false},
        {"9", ModuleType::None, false},
        {"G", ModuleType::G_10ButtonsV2, true},
        // A lower-case letter is no letter and matches no name.
        {"a", ModuleType::None, false},
        // A lower-case w matches the alias of B.
        {"w", ModuleType::B_7Buttons, true},
        {"jog", ModuleType::D_Jog, true},
        {"TBAR", ModuleType::C_TBar, true},
        {"e-10keys", ModuleType::E_10Buttons, true},
        {"c tbar", ModuleType::C_TBar, true},
        {"10", ModuleType::A_10Buttons, true},
        {"10v2", ModuleType::G_10ButtonsV2, true},
        {"LEVER", ModuleType::C_TBar, true},
        {"Dial", ModuleType::D_Jog, true},
        {"x", ModuleType::None, false},
        {"jog ", ModuleType::None, false},
        {"alls", ModuleType::None, false},
    };
    for (const auto& c : cases) {
        const char* shown = c.text == nullptr ? "(null)" : c.text;
        ModuleType type = ModuleType::A_10Buttons;
        EXPECT_EQ(c.result, ModuleTypeHelper::TryParse(c.text, type)) << shown;
        EXPECT_EQ(c.type, type) << shown;
    }
}

TEST(ModuleTypeTest, ParseThrowsWithTheTextOrValue)
{
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[] { ModuleTypeHelper::Parse("x"); }, "ModuleType cannot parse x"},
        {[] { ModuleTypeHelper::Parse("8"); }, "ModuleType cannot parse 8"},
        {[] { ModuleTypeHelper::Parse(9); }, "ModuleType cannot parse 9"},
        {[] { ModuleTypeHelper::Parse(-1); }, "ModuleType cannot parse -1"},
    };
    // ADD_FAILURE is reached only when a call returns without throwing, and it lets the remaining
    // cases run.
    for (const auto& [call, message] : cases) {
        try {
            call();
            ADD_FAILURE() << message;
        } catch (const DevireControllerException& e) {
            EXPECT_STREQ(message, e.what());
        }
    }
    // Null is no error here, for it means All as in TryParse.
    EXPECT_EQ(ModuleType::All, ModuleTypeHelper::Parse(nullptr));
}
