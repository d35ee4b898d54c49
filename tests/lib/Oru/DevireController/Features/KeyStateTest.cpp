// Key-state names and letters.
#include "Oru/DevireController/Features/KeyState.h"

#include <gtest/gtest.h>

using namespace Oru::DevireController::Features;

// Checks the conversions between key states, their names and their one-letter forms, in both
// directions for the letters. The tests go through the named states first, then through numbers
// beyond them and letters that stand for none.
TEST(KeyStateTest, EachStateHasItsNameAndLetter)
{
    const struct
    {
        KeyState state;
        const char* name;
        char letter;
    } cases[] = {
        {KeyState::Unknown, "Unknown", '?'},        {KeyState::Released, "Released", ' '},
        {KeyState::JustPressed, "JustPressed", 'P'}, {KeyState::Hold, "Hold", 'H'},
        {KeyState::JustReleased, "JustReleased", 'R'},
    };
    for (const auto& c : cases) {
        const auto value = static_cast<unsigned int>(c.state);
        EXPECT_STREQ(c.name, KeyStateHelper::GetString(value)) << value;
        EXPECT_EQ(c.letter, KeyStateHelper::ToLetter(c.state)) << value;
        // Starting at Hold shows for the four other states that TryParse really wrote its result.
        KeyState parsed = KeyState::Hold;
        EXPECT_TRUE(KeyStateHelper::TryParse(c.letter, parsed)) << value;
        EXPECT_EQ(c.state, parsed) << value;
    }
}

// States arrive from devices as bytes: values past the table must not be read out of it.
TEST(KeyStateTest, ValuesAboveJustReleased)
{
    // 5 is the first value past JustReleased. GetString takes the full number, while ToLetter gets
    // its low byte.
    for (const unsigned int value : {5u, 7u, 255u, 0xFFFFFFFFu}) {
        EXPECT_EQ('~', KeyStateHelper::ToLetter(static_cast<KeyState>(value & 0xFF))) << value;
        EXPECT_STREQ("", KeyStateHelper::GetString(value)) << value;
    }
}

TEST(KeyStateTest, OtherLettersDoNotParseAndLeaveUnknown)
{
    // Parsing is case-sensitive, and the '~' that ToLetter gives for unknown values does not parse
    // back.
    for (const char letter : {'x', 'p', 'h', '~', '\0'}) {
        // Set to Hold so that a failed parse is seen to overwrite it.
        KeyState state = KeyState::Hold;
        EXPECT_FALSE(KeyStateHelper::TryParse(letter, state)) << int(letter);
        EXPECT_EQ(KeyState::Unknown, state) << int(letter);
    }
}
