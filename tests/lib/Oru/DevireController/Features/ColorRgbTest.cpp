// Building and printing RGB colours.
#include "Oru/DevireController/Features/ColorRgb.h"

#include "Oru/Wy/Core/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <sstream>
#include <vector>

using namespace Oru::DevireController::Features;
namespace Exception = Oru::Wy::Core::Exception;

// Checks that a colour accepts components up to 255 and that its byte and text forms stay exact.
// Build throws a PreCondition naming the component that is out of range, an array of colours is
// read back as raw bytes, and the writers run against streams with a format already set. The
// fixed-format writers must neither follow that format nor lose it, while Log takes its width,
// fill and base from it.
TEST(ColorRgbTest, BuildChecksEachComponentInOrder)
{
    const ColorRgb color = ColorRgb::Build(255, 50, 0);
    EXPECT_EQ((ColorRgb{255, 50, 0}), color);
    EXPECT_NE((ColorRgb{255, 50, 1}), color);

    // Three oversized components report red, so the first failure in the order red, green, blue
    // wins. 0x100000FF ends in the byte 0xFF and would pass if the value were narrowed to eight
    // bits before the comparison.
    const struct
    {
        uint32_t red, green, blue;
        const char* message;
    } cases[] = {
        {256, 0, 0, "PreCondition red <= Full"},
        {0, 256, 0, "PreCondition green <= Full"},
        {0, 0, 256, "PreCondition blue <= Full"},
        {256, 256, 256, "PreCondition red <= Full"},
        {0, 0x100000FF, 0, "PreCondition green <= Full"},
    };
    for (const auto& c : cases) {
        try {
            ColorRgb::Build(c.red, c.green, c.blue);
            ADD_FAILURE() << c.message;
        } catch (const Exception::PreCondition& e) {
            EXPECT_STREQ(c.message, e.what());
        }
    }
}

// Arrays of colours are the LED byte layout.
TEST(ColorRgbTest, ArraysArePackedRedGreenBlue)
{
    const ColorRgb colors[] = {{1, 2, 3}, {4, 5, 6}};
    const auto* bytes = reinterpret_cast<const uint8_t*>(colors);
    // Padding or another member order would change this vector, as it covers sizeof(colors) bytes.
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6}), std::vector<uint8_t>(bytes, bytes + sizeof(colors)));
}

TEST(ColorRgbTest, FixedFormatWritersAndTheStreamAfterwards)
{
    const ColorRgb color{255, 50, 0};
    const struct
    {
        const char* name;
        std::function<void(std::ostream&)> write;
        const char* text;
    } cases[] = {
        {"LogDec", [&](std::ostream& os) { color.LogDec(os, ','); }, "255, 50,  0"},
        {"LogDec without separator", [&](std::ostream& os) { color.LogDec(os, '\0'); }, "255 50  0"},
        {"LogHexLower", [&](std::ostream& os) { color.LogHexLower(os); }, "ff3200"},
        {"LogHexUpper", [&](std::ostream& os) { color.LogHexUpper(os); }, "FF3200"},
    };
    for (const auto& c : cases) {
        std::ostringstream stream;
        stream << std::oct << std::setfill('*');
        c.write(stream);
        // The caller's format survives: octal, '*' fill.
        stream << '|' << std::setw(4) << 8;
        // 8 in octal is 10, and width 4 with the '*' fill makes it **10.
        EXPECT_EQ(std::string(c.text) + "|**10", stream.str()) << c.name;
    }
}

TEST(ColorRgbTest, LogUsesTheStreamsWidthAndFillForEachComponent)
{
    const ColorRgb color{1, 22, 255};
    std::ostringstream plain;
    color.Log(plain);
    EXPECT_EQ("122255", plain.str());

    std::ostringstream padded;
    // A stream drops its width after one formatted number, so Log must set 4 again for each
    // component; the separators stay unpadded.
    padded << std::setfill('.') << std::setw(4);
    color.Log(padded, ';');
    EXPECT_EQ("...1;..22;.255", padded.str());

    std::ostringstream hex;
    hex << std::hex << std::setfill('0') << std::setw(2);
    color.Log(hex, '\0');
    EXPECT_EQ("0116ff", hex.str());
}
