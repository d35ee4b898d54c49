// The LED printer: the LED document, colour names, the colour filter and list separators.
#include "Oru/DevireController/TestDriver/Operations/LedPrinter.h"

#include "support/ExceptionText.h"

#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LedsFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/Wy/Core/Exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Oru::DevireController;
using Features::ColorRgb;
using Features::LedsFeature;
using Features::SystemColor;
using Features::SystemPalette;
using Oru::Testing::WhatOf;
using PreCondition = Oru::Wy::Core::Exception::PreCondition;

const SystemPalette& Palette()
{
    return SystemPalette::GetInstance();
}

ColorRgb Of(SystemColor color)
{
    return Palette()[color];
}

// The "id" values of a document, in order.
std::vector<std::string> Ids(const std::string& text)
{
    static const std::regex id("\"id\": \"([^\"]*)\"");
    std::vector<std::string> ids;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), id); it != std::sregex_iterator(); ++it)
        ids.push_back((*it)[1]);
    return ids;
}

std::string Printed(const SystemPalette& palette, ColorRgb rgb)
{
    std::ostringstream os;
    Print(os, palette, rgb);
    return os.str();
}

} // namespace

// The document of two LEDs, the first off, the second red blinking to off,
// byte for byte; a two-LED feature names its LEDs "Unknown <index>".
TEST(LedPrinterTest, DocumentOfTwoLeds)
{
    LedsFeature leds(Palette(), 2, 2);
    leds.Set(1, Of(SystemColor::Red), Of(SystemColor::Black));
    LedPrinter printer;
    EXPECT_EQ("{\"_type\": \"leds\",\n"
              "\"items\": [\n"
              "{\n"
              "\"id\": \"Unknown 0\",\n"
              "\"color\": \"Off\"},\n"
              "{\n"
              "\"id\": \"Unknown 1\",\n"
              "\"color\": \"Red\",\n"
              "\"blink\": \"Off\"}\n"
              "]\n"
              "}",
              printer.ToString(leds));
}

TEST(LedPrinterTest, EmptyFeatureGivesHeadLineFeedAndEnd)
{
    LedsFeature leds(Palette(), 0, 0);
    LedPrinter printer;
    EXPECT_EQ("{\"_type\": \"leds\",\n\"items\": [\n\n]\n}", printer.ToString(leds));
}

struct ColorCase
{
    const char* name;
    ColorRgb color;
    const char* text;
};

// Catches lower-case or unpadded hexadecimal digits, and a name given to a
// colour outside the palette.
TEST(LedPrinterTest, ColourNames)
{
    const ColorCase cases[] = {
        {"black", Of(SystemColor::Black), "Off"},
        {"white", Of(SystemColor::White), "White"},
        {"red", Of(SystemColor::Red), "Red"},
        {"orange", Of(SystemColor::Orange), "Orange"},
        {"outside the palette", ColorRgb{0x12, 0xAB, 0x05}, "#12AB05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, Printed(Palette(), c.color));
    }
    std::ostringstream os;
    Print(os, ColorRgb{0xFF, 0x0a, 0}, nullptr);
    EXPECT_EQ("#FF0A00", os.str());
    std::ostringstream named;
    Print(named, Of(SystemColor::Red), &Palette());
    EXPECT_EQ("Red", named.str());
}

// A name follows the palette's current intensity, and of two colours that
// share a value the lower one names it.
TEST(LedPrinterTest, ColourNamesFollowThePaletteOfTheFeature)
{
    SystemPalette palette;
    const SystemPalette& view = palette;
    const ColorRgb dimRed = view[SystemColor::Red];
    const ColorRgb dimPlaylist = view[SystemColor::Playlist];
    ASSERT_EQ(view[SystemColor::Yellow], dimPlaylist);
    EXPECT_EQ("Yellow", Printed(palette, dimPlaylist));

    palette.SetIntensity(2);
    ASSERT_NE(dimRed, view[SystemColor::Red]);
    LedsFeature leds(palette, 1, 1);
    leds.Set(0, dimRed, dimRed);
    std::ostringstream os;
    PrintColor(os, leds, 0);
    EXPECT_EQ("\"color\": \"#0C0000\"", os.str());
    EXPECT_EQ("Playlist", Printed(palette, view[SystemColor::Playlist]));
}

// "blink" appears exactly when the two colours differ.
TEST(LedPrinterTest, BlinkOnlyWhenTheColoursDiffer)
{
    LedsFeature leds(Palette(), 3, 3);
    leds.Set(0, Of(SystemColor::Green), Of(SystemColor::Green));
    leds.Set(1, Of(SystemColor::Black), Of(SystemColor::Blue));
    leds.Set(2, ColorRgb{1, 2, 3}, ColorRgb{1, 2, 4});
    const char* const expected[] = {
        "\"color\": \"Green\"",
        "\"color\": \"Off\",\n\"blink\": \"Blue\"",
        "\"color\": \"#010203\",\n\"blink\": \"#010204\"",
    };
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        std::ostringstream os;
        PrintColor(os, leds, index);
        EXPECT_EQ(expected[index], os.str());
    }
}

namespace {

// Five LEDs of a 15-key module: F1 off, F2 red, F3 red blinking to off,
// F4 green, F5 a colour outside the palette; the others off.
class LedFilterTest : public ::testing::Test
{
protected:
    LedFilterTest()
    {
        leds.Set(1, Of(SystemColor::Red), Of(SystemColor::Red));
        leds.Set(2, Of(SystemColor::Red), Of(SystemColor::Black));
        leds.Set(3, Of(SystemColor::Green), Of(SystemColor::Green));
        leds.Set(4, ColorRgb{9, 9, 9}, ColorRgb{9, 9, 9});
    }

    LedsFeature leds{Palette(), 15, 15};
    LedPrinter printer;
};

struct FilterCase
{
    const char* name;
    SystemColor filter;
    std::vector<std::string> ids;
};

} // namespace

// Catches a filter that lists blinking LEDs under their colour, or off LEDs under Any.
TEST_F(LedFilterTest, ListsOnlyTheLedsThatMatch)
{
    const FilterCase cases[] = {
        {"none", SystemColor::Unknown, {"F1", "F2", "F3", "F4", "F5", "F", "G", "H", "I", "J", "A", "B", "C", "D", "E"}},
        {"any", SystemColor::Any, {"F2", "F3", "F4", "F5"}},
        {"blinking", SystemColor::Blinking, {"F3"}},
        {"steady red", SystemColor::Red, {"F2"}},
        {"black", SystemColor::Black, {"F1", "F", "G", "H", "I", "J", "A", "B", "C", "D", "E"}},
        {"a colour no LED shows", SystemColor::Teal, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        printer.SetFilter(c.filter);
        EXPECT_EQ(c.filter, printer.Filter());
        const std::string text = printer.ToString(leds);
        EXPECT_EQ(c.ids, Ids(text));
        // No separator before the first listed item, whichever it is.
        EXPECT_EQ(0u, text.find("{\"_type\": \"leds\",\n\"items\": [\n" + std::string(c.ids.empty() ? "\n]" : "{\n")));
    }
    printer.ClearFilter();
    EXPECT_EQ(SystemColor::Unknown, printer.Filter());
    EXPECT_EQ(15u, Ids(printer.ToString(leds)).size());
}

// Custom is no test of a colour: the feature's precondition leaves, and the
// head already written stays on the stream.
TEST_F(LedFilterTest, CustomFilterThrowsAfterTheHead)
{
    printer.SetFilter(SystemColor::Custom);
    std::ostringstream os;
    EXPECT_EQ("PreCondition color < SystemColor::Any", WhatOf<PreCondition>(
                                                            [&] {
                                                                printer.BeginList(os, "leds");
                                                                printer.Log(os, leds);
                                                            },
                                                            "none"));
    EXPECT_EQ("\"_type\": \"leds\",\n\"items\": [\n", os.str());
}

// A new list starts without a separator; items are separated within a list.
TEST_F(LedFilterTest, BeginListRestartsTheItemCount)
{
    printer.SetFilter(SystemColor::Green);
    std::ostringstream os;
    printer.BeginList(os, "first");
    printer.Log(os, leds);
    printer.EndList(os);
    printer.BeginList(os, "second");
    printer.Log(os, leds, 3);
    printer.Log(os, leds, 3);
    printer.EndList(os);
    EXPECT_EQ("\"_type\": \"first\",\n\"items\": [\n"
              "{\n\"id\": \"F4\",\n\"color\": \"Green\"}\n"
              "]\n"
              "\"_type\": \"second\",\n\"items\": [\n"
              "{\n\"id\": \"F4\",\n\"color\": \"Green\"},\n"
              "{\n\"id\": \"F4\",\n\"color\": \"Green\"}"
              "]\n",
              os.str());
}

// The item-type line, the buttons' LEDs, and a list name that needs escaping.
TEST(LedPrinterTest, ItemTypeLineButtonsAndEscapedName)
{
    auto keys = std::make_shared<Features::KeysFeature>(15);
    auto leds = std::make_shared<LedsFeature>(Palette(), 15, 15);
    leds->Set(10, Of(SystemColor::Blue), Of(SystemColor::Blue));
    const Features::ButtonsFeature buttons(keys, leds);
    LedPrinter printer(SystemColor::Blue, true);
    std::ostringstream os;
    printer.BeginList(os, "a\"b\\c");
    printer.Log(os, buttons);
    printer.EndList(os);
    EXPECT_EQ("\"_type\": \"a\\\"b\\\\c\",\n\"items\": [\n"
              "{\n\"_type\": \"led\",\n\"id\": \"A\",\n\"color\": \"Blue\"}\n"
              "]\n",
              os.str());
}
