// System colour names, aliases and parsing.
#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/Features/SystemColor.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace Oru::DevireController;
using namespace Oru::DevireController::Features;

namespace {
// Checks the conversions of SystemColor both ways: from a value to its name, and from a name,
// alias or number back to the value. Names and Aliases are indexed by the numeric value of the
// colour, so both must follow the enum's order, and a new value needs an entry in each as well as
// a new limit in place of the 18 used below. A failed TryParse returns false and stores Custom,
// while a failed Parse throws.
constexpr const char* Names[] = {"Black", "White",  "Red",      "Green",       "Blue", "Pink",
                                 "DeepPurple", "Cyan", "Teal",  "Lime",        "Yellow", "Orange",
                                 "Playlist", "NetPlaylist", "Any", "Blinking", "Custom", "Unknown"};
// Each alias belongs to the name at the same index, for example "purple" to DeepPurple at 6.
// "pink" and "any" are just the names in lower case, since parsing ignores case.
constexpr const char* Aliases[] = {"off", "on", "r", "g", "b", "pink", "purple", "c", "t",
                                   "l", "y", "o", "pl", "netPl", "any", "blink", "user", "?"};
} // namespace

TEST(SystemColorTest, EveryValueHasItsNameAndAlias)
{
    for (int value = 0; value < 18; ++value) {
        const auto color = static_cast<SystemColor>(value);
        EXPECT_STREQ(Names[value], SystemColorHelper::ToString(color)) << value;
        std::ostringstream stream;
        stream << color;
        EXPECT_EQ(Names[value], stream.str());

        SystemColor parsed = SystemColor::Custom;
        EXPECT_TRUE(SystemColorHelper::TryParse(Names[value], parsed)) << Names[value];
        EXPECT_EQ(color, parsed);
        EXPECT_TRUE(SystemColorHelper::TryParse(Aliases[value], parsed)) << Aliases[value];
        EXPECT_EQ(color, parsed);
        EXPECT_TRUE(SystemColorHelper::TryParse(value, parsed));
        EXPECT_EQ(color, parsed);
    }
}

TEST(SystemColorTest, ValuesOutsideTheNamesAreUnknown)
{
    // Turning a value outside the enum into text falls back to "Unknown", while parsing such a
    // number, below, fails and gives Custom.
    for (const int value : {18, 25, -1})
        EXPECT_STREQ("Unknown", SystemColorHelper::ToString(static_cast<SystemColor>(value))) << value;
    for (const int value : {18, -1, 1000}) {
        // Starting from Red shows that the failed call overwrites the output.
        SystemColor color = SystemColor::Red;
        EXPECT_FALSE(SystemColorHelper::TryParse(value, color)) << value;
        EXPECT_EQ(SystemColor::Custom, color);
    }
}

TEST(SystemColorTest, TryParseOfTexts)
{
    // No row expects White, the start value of the loop below, so each row also proves that the
    // output was written. Names and aliases match in any case, but a trailing space is not
    // trimmed. A single digit is read as the enum value, so "7" gives Cyan.
    const struct
    {
        const char* text;
        SystemColor color;
        bool result;
    } cases[] = {
        {"purple", SystemColor::DeepPurple, true},
        // Only a single digit is a value; "12" matches no name.
        {"12", SystemColor::Custom, false},
        {"7", SystemColor::Cyan, true},
        {"0", SystemColor::Black, true},
        {"9", SystemColor::Lime, true},
        {"RED", SystemColor::Red, true},
        {"r", SystemColor::Red, true},
        {"Off", SystemColor::Black, true},
        {"?", SystemColor::Unknown, true},
        {"NETPL", SystemColor::NetPlaylist, true},
        {"deeppurple", SystemColor::DeepPurple, true},
        {"blue ", SystemColor::Custom, false},
        {"x", SystemColor::Custom, false},
        {"", SystemColor::Custom, false},
        {nullptr, SystemColor::Custom, false},
    };
    for (const auto& c : cases) {
        const char* shown = c.text == nullptr ? "(null)" : c.text;
        SystemColor color = SystemColor::White;
        EXPECT_EQ(c.result, SystemColorHelper::TryParse(c.text, color)) << shown;
        EXPECT_EQ(c.color, color) << shown;
    }
}

TEST(SystemColorTest, ParseThrowsWithTheTextOrValue)
{
    EXPECT_EQ(SystemColor::Lime, SystemColorHelper::Parse("l"));
    // 17 is the value of Unknown itself and parses normally; 18 is the first number that throws.
    EXPECT_EQ(SystemColor::Unknown, SystemColorHelper::Parse(17));
    // The calls are wrapped in lambdas so that they run, and throw, inside the try block of the
    // loop rather than while the table is built.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[] { SystemColorHelper::Parse("xyz"); }, "SystemColor cannot parse xyz"},
        {[] { SystemColorHelper::Parse(18); }, "SystemColor cannot parse 18"},
        {[] { SystemColorHelper::Parse(-3); }, "SystemColor cannot parse -3"},
        // A null text must not be turned into a string.
        {[] { SystemColorHelper::Parse(nullptr); }, "SystemColor cannot parse "},
    };
    for (const auto& [call, message] : cases) {
        try {
            call();
            ADD_FAILURE() << message;
        } catch (const DevireControllerException& e) {
            EXPECT_STREQ(message, e.what());
        }
    }
}
