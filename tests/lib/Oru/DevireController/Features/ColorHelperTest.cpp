// Colour text formats: list printing and colour parsing.
#include "Oru/DevireController/Features/ColorHelper.h"

#include "Oru/Wy/Core/Exception.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

using namespace Oru::DevireController::Features;
namespace Exception = Oru::Wy::Core::Exception;

// Checks how the ready-made colour formats print lists and read back a single colour. The printing
// and parsing tests run tables of cases, each naming its format, so a new case is one more row.
// Printing must leave the stream's own settings as they were, and a failed TryParse must leave the
// caller's colour as it was. Parse takes the same kind of text but throws on a bad one.
TEST(ColorHelperTest, FormatsPrintColourLists)
{
    const Color two[] = {{255, 0, 0}, {0, 255, 0}};
    const Color one[] = {{255, 0, 0}};
    // The format is held by reference, so a row must name an object that outlives the table.
    const struct
    {
        const char* name;
        const ColorHelper& format;
        const Color* colors;
        size_t count;
        const char* text;
    } cases[] = {
        {"SingleLineDecimal", ColorHelper::SingleLineDecimal, two, 2, "(255,0,0) (0,255,0)"},
        {"MultilineDecimal", ColorHelper::MultilineDecimal, two, 2, "rgb(255,0,0)\nrgb(0,255,0)"},
        {"MultilineDecimalFixedWidth", ColorHelper::MultilineDecimalFixedWidth, two, 2,
         "rgb(255,  0,  0)\nrgb(  0,255,  0)"},
        {"SingleLineHexadecimal", ColorHelper::SingleLineHexadecimal, two, 2, "FF0000 00FF00"},
        {"MultilineHexadecimal", ColorHelper::MultilineHexadecimal, two, 2, "FF0000\n00FF00"},
        // The last colour's suffix loses its last character: no trailing blank.
        {"SingleLineHexadecimal, one colour", ColorHelper::SingleLineHexadecimal, one, 1, "FF0000"},
        {"SingleLineDecimal, one colour", ColorHelper::SingleLineDecimal, one, 1, "(255,0,0)"},
        {"no colours", ColorHelper::SingleLineDecimal, nullptr, 0, ""},
    };
    for (const auto& c : cases) {
        std::ostringstream stream;
        // Settings that would spoil the output if a format relied on them: decimal rows would
        // print 255 as ff, and padding would show as '#'.
        stream << std::hex << std::setfill('#');
        // A null array is accepted when the count is 0 and prints nothing.
        c.format.LogArray(stream, c.colors, c.count);
        // The stream's format is put back: hexadecimal, '#' fill.
        stream << '|' << std::setw(3) << 255;
        // With the settings restored, 255 at width 3 prints as "#ff".
        EXPECT_EQ(std::string(c.text) + "|#ff", stream.str()) << c.name;
    }
}

TEST(ColorHelperTest, LogArrayOfNullColoursThrows)
{
    std::ostringstream stream;
    try {
        ColorHelper::SingleLineDecimal.LogArray(stream, nullptr, 1);
        FAIL();
    } catch (const Exception::PreCondition& e) {
        EXPECT_STREQ("PreCondition data", e.what());
    }
    // The check comes before any output, so the stream is still empty.
    EXPECT_EQ("", stream.str());
}

TEST(ColorHelperTest, TryParseReadsOneNumberAfterThePrefix)
{
    // The hexadecimal formats used in these tests have no prefix, so this one is built to test a
    // prefix followed by hex digits.
    const ColorHelper custom("#", "", '\0', std::ios_base::hex, 2, '0');
    // Hexadecimal text must have exactly six digits after the prefix, while a decimal number may
    // be followed by other text or by nothing. Only the low 24 bits count: 65280 is 0x00FF00, so
    // green is 255; 16777217 is 0x1000001, which leaves 1; 99999999999 is 0x174876E7FF, which
    // leaves 76E7FF.
    const struct
    {
        const char* name;
        const ColorHelper& format;
        const char* text;
        bool result;
        // Not used in rows that expect a failure.
        Color color;
    } cases[] = {
        {"hex lower", ColorHelper::SingleLineHexadecimal, "d20000", true, {0xD2, 0, 0}},
        {"hex upper", ColorHelper::SingleLineHexadecimal, "FF3200", true, {0xFF, 0x32, 0}},
        {"hex mixed", ColorHelper::MultilineHexadecimal, "fF32aB", true, {0xFF, 0x32, 0xAB}},
        {"hex with sign", ColorHelper::SingleLineHexadecimal, "#FF3200", false, {}},
        {"hex five digits", ColorHelper::SingleLineHexadecimal, "FF320", false, {}},
        {"hex seven digits", ColorHelper::SingleLineHexadecimal, "FF32000", false, {}},
        {"hex non-digit", ColorHelper::SingleLineHexadecimal, "GG0000", false, {}},
        {"hex blank", ColorHelper::SingleLineHexadecimal, " FF320", false, {}},
        {"hex empty", ColorHelper::SingleLineHexadecimal, "", false, {}},
        {"hex prefix", custom, "#00ff01", true, {0, 0xFF, 1}},
        {"hex prefix missing", custom, "00ff01", false, {}},
        // A decimal format reads one number as 0xRRGGBB, not three components.
        {"decimal", ColorHelper::SingleLineDecimal, "(255,0,0)", true, {0, 0, 255}},
        {"decimal blanks skipped", ColorHelper::SingleLineDecimal, "( 65280)", true, {0, 255, 0}},
        {"decimal higher bits dropped", ColorHelper::SingleLineDecimal, "(16777217", true, {0, 0, 1}},
        {"decimal wide number", ColorHelper::SingleLineDecimal, "(99999999999", true, {0x76, 0xE7, 0xFF}},
        {"decimal not a number", ColorHelper::SingleLineDecimal, "(x", false, {}},
        {"decimal negative", ColorHelper::SingleLineDecimal, "(-5", false, {}},
        {"decimal nothing after prefix", ColorHelper::SingleLineDecimal, "(", false, {}},
        {"decimal prefix missing", ColorHelper::SingleLineDecimal, "255", false, {}},
        {"prefix case", ColorHelper::MultilineDecimal, "RGB(1", false, {}},
        {"prefix", ColorHelper::MultilineDecimalFixedWidth, "rgb(  1)", true, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        // A start value that no row expects as its result, so an output left unset or wrongly
        // overwritten shows up.
        Color color{1, 2, 3};
        EXPECT_EQ(c.result, c.format.TryParse(c.text, color)) << c.name;
        const Color expected = c.result ? c.color : Color{1, 2, 3};
        EXPECT_EQ(expected, color) << c.name;
    }
}

TEST(ColorHelperTest, ParseThrowsWithTheText)
{
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((Color{0xD2, 0, 0}), ColorHelper::SingleLineHexadecimal.Parse("d20000"));
    try {
        ColorHelper::SingleLineHexadecimal.Parse("red");
        FAIL();
    } catch (const Exception::PreCondition& e) {
        // The message holds the failed condition, then the explanation with the rejected text.
        EXPECT_STREQ("PreCondition valid Invalid color red", e.what());
    }
}
