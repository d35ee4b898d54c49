// The button printer's options: defaults, names and aliases, option texts, value texts and the refusals.
#include "Oru/DevireController/TestDriver/Operations/ButtonPrinterOption.h"

#include "support/ExceptionText.h"

#include "Oru/Wy/Core/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Oru::DevireController::ButtonPrinterOption;
using Oru::DevireController::ToBool;
using Oru::Testing::WhatOf;
using PreCondition = Oru::Wy::Core::Exception::PreCondition;

// The ten flags in declaration order as 0 and 1, for whole-state comparisons.
std::string Flags(const ButtonPrinterOption& o)
{
    std::string text;
    // The position in this list is the position in every literal below, so a flag added here
    // shifts them all: Defaults, each row's flags and the results at the end must change with it.
    // A flag left out of the list would escape these comparisons.
    for (const bool flag : {o._type, o.enabled, o.pressed, o.released, o.keyName, o.keyIndex, o.keyState,
                            o.ledColor, o.iconIndex, o.iconName})
        text += flag ? '1' : '0';
    return text;
}

// _type enabled pressed released keyName keyIndex keyState ledColor iconIndex iconName
const std::string Defaults = "0100101111";

} // namespace

TEST(ButtonPrinterOptionTest, DefaultsAndSetDefault)
{
    ButtonPrinterOption options;
    EXPECT_EQ(Defaults, Flags(options));
    // Flips five flags away from their defaults in both directions, giving 1010111110, so a
    // SetDefault that only set or only cleared flags would fail the comparison after it.
    options.Parse("_type=1,enabled=0,pressed=1,keyIndex=1,iconName=0");
    options.SetDefault();
    EXPECT_EQ(Defaults, Flags(options));
}

struct TrySetCase
{
    const char* name;
    const char* value;
    // The result expected of TrySet. Where it is false, flags is Defaults, because a refused name
    // must leave the state untouched.
    bool known;
    std::string flags;
};

// Every name reaches its own flag (a mix-up of two flags shows here), the
// aliases reach theirs, and matching is exact.
TEST(ButtonPrinterOptionTest, TrySetByNameAndAlias)
{
    // Each value for a known name is the opposite of that flag's default, so a call that did
    // nothing would show. For example, "state" with "0" clears the seventh digit and turns
    // 0100101111 into 0100100111.
    const TrySetCase cases[] = {
        {"_type", "1", true, "1100101111"},
        {"enabled", "0", true, "0000101111"},
        {"pressed", "1", true, "0110101111"},
        {"released", "1", true, "0101101111"},
        {"keyName", "0", true, "0100001111"},
        {"keyIndex", "1", true, "0100111111"},
        {"keyState", "0", true, "0100100111"},
        {"state", "0", true, "0100100111"},
        {"ledColor", "0", true, "0100101011"},
        {"color", "0", true, "0100101011"},
        {"iconIndex", "0", true, "0100101101"},
        {"iconName", "0", true, "0100101110"},
        {"KeyName", "0", false, Defaults},
        {"type", "1", false, Defaults},
        {"", "1", false, Defaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each row keeps one row's change out of the next row's flags.
        ButtonPrinterOption options;
        EXPECT_EQ(c.known, options.TrySet(c.name, c.value));
        EXPECT_EQ(c.flags, Flags(options));
    }
}

TEST(ButtonPrinterOptionTest, ToBoolIsFalseOnlyForThreeTexts)
{
    for (const char* text : {"0", "false", "off"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ToBool(text));
    }
    // The comparison is exact: another case, a trailing space or "00" no longer matches, and even
    // "no" and the empty text count as true.
    for (const char* text : {"", "1", "yes", "False", "OFF", "00", "false ", "no"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(ToBool(text));
    }
}

struct TryParseCase
{
    const char* name;
    const char* text;
    // True only when no item was refused. An empty text has no items, so it passes.
    bool result;
    std::string flags;
};

// The valid items take effect even when the result is false.
TEST(ButtonPrinterOptionTest, TryParseOptionTexts)
{
    // Splitting drops an empty last piece but keeps an empty first or middle one. So "pressed=1,"
    // is one valid item, while ",pressed=1" starts with an item that is refused.
    const TryParseCase cases[] = {
        {"two valid items", "pressed=1,keyIndex=1", true, "0110111111"},
        {"an unknown name after a valid item", "pressed=1,bogus=1", false, "0110101111"},
        {"a name without a value", "keyIndex", false, Defaults},
        {"a trailing equals sign", "keyIndex=", false, Defaults},
        {"an empty name", "=1", false, Defaults},
        {"two equals signs", "keyIndex=1=1", false, Defaults},
        {"an empty item between valid ones", "pressed=1,,released=1", false, "0111101111"},
        {"an empty value leaves one piece", "_type=", false, Defaults},
        {"an empty text", "", true, Defaults},
        {"a trailing comma adds no item", "pressed=1,", true, "0110101111"},
        {"a leading comma is an empty item", ",pressed=1", false, "0110101111"},
        {"a later item wins", "pressed=1,pressed=0", true, Defaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonPrinterOption options;
        EXPECT_EQ(c.result, options.TryParse(c.text));
        EXPECT_EQ(c.flags, Flags(options));
    }
}

struct ParseFailure
{
    const char* name;
    const char* text;
    const char* message;
    std::string flags;
};

// Parse stops at the first bad item with its message; the items before stay applied.
TEST(ButtonPrinterOptionTest, ParseThrowsAtTheFirstBadItem)
{
    // "=1" does split into two pieces, so it passes the size check and fails on its empty name,
    // which is why that message ends after the space. In "keyIndex=1,x=1,pressed=1" the throw at x
    // leaves keyIndex set and pressed never reached.
    const ParseFailure cases[] = {
        {"a name without a value", "pressed=1,keyIndex", "PreCondition pair.size() == 2", "0110101111"},
        {"an empty item", "pressed=1,,keyIndex=1", "PreCondition pair.size() == 2", "0110101111"},
        {"two equals signs", "a=b=c", "PreCondition pair.size() == 2", Defaults},
        {"an unknown name", "keyIndex=1,x=1,pressed=1", "Invalid option x", "0100111111"},
        {"an empty name", "=1", "Invalid option ", Defaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonPrinterOption options;
        EXPECT_EQ(c.message, WhatOf<PreCondition>([&] { options.Parse(c.text); }, "none"));
        // Read from the same object after the throw, which shows that nothing is rolled back.
        EXPECT_EQ(c.flags, Flags(options));
    }
    ButtonPrinterOption options;
    // Set reports an unknown name by throwing, where TrySet returns false.
    EXPECT_EQ("Invalid option keyname", WhatOf<PreCondition>([&] { options.Set("keyname", "1"); }, "none"));
    // Reuses the object after the refused Set, which changed nothing: from the defaults, pressed
    // sets the third digit and the alias color clears the eighth.
    options.Parse("pressed=1,color=off");
    EXPECT_EQ("0110101011", Flags(options));
}
