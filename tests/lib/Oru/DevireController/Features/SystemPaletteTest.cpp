// The built-in palettes, intensity changes, colour lookups and concurrent use.
#include "Oru/DevireController/Features/SystemPalette.h"

#include "Oru/Wy/Core/Exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Oru::DevireController::Features;
namespace Exception = Oru::Wy::Core::Exception;

namespace {

// Checks the 14 palette colours at four intensities, the lookup in both directions, the refusal of
// bad arguments and use from two threads. SetIntensity loads a built-in table into the current
// colours, and the index operator and IndexOf both work on those current colours, which can also
// be set by hand. Rgb and Value convert between ColorRgb and a number of the form 0xRRGGBB, so
// that expected colours can be written in hexadecimal. Tests that change a palette build their
// own, and the shared instance is just read.
ColorRgb Rgb(uint32_t value)
{
    // Each cast keeps the low eight bits: for 0x123456, a shift by 8 leaves 0x1234, and the cast
    // makes it 0x34.
    return ColorRgb{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

uint32_t Value(ColorRgb color)
{
    // Red goes to the top byte and blue to the lowest, so the parts 0xFF, 0x32 and 0x00 give
    // 0xFF3200.
    return static_cast<uint32_t>(color.red) << 16 | static_cast<uint32_t>(color.green) << 8 | color.blue;
}

} // namespace

TEST(SystemPaletteTest, BuiltInPalettesAtEachIntensity)
{
    // Per colour: intensities 0, 1, 2 and 3.
    const uint32_t expected[14][4] = {
        {0x000000, 0x000000, 0x000000, 0x000000}, // Black
        {0x0C0C0C, 0x0C0C0C, 0xFFFFFF, 0xFFFFFF}, // White
        {0x0C0000, 0x0C0000, 0xD20000, 0xD20000}, // Red
        {0x000C00, 0x000C00, 0x00D200, 0x00D200}, // Green
        {0x00000C, 0x00000C, 0x0000D2, 0x0000D2}, // Blue
        {0x0C0002, 0x0C0002, 0xD70032, 0xD70032}, // Pink
        {0x0C000C, 0x0C000C, 0xAA00AA, 0xAA00AA}, // DeepPurple
        {0x000707, 0x000707, 0x00D2D2, 0x00D2D2}, // Cyan
        {0x000C04, 0x000C04, 0x00CC44, 0x00CC44}, // Teal
        {0x050C00, 0x050C00, 0x78FF00, 0x78FF00}, // Lime
        {0x0C0C00, 0x0C0C00, 0xFFFF00, 0xFFFF00}, // Yellow
        {0x0C0200, 0x0C0200, 0xFF3200, 0xFF3200}, // Orange
        {0x0C0C00, 0x0C0C00, 0x0C0C00, 0xFFFF00}, // Playlist
        {0x0C000C, 0x0C000C, 0x0C000C, 0xAA00AA}, // NetPlaylist
    };
    SystemPalette palette;
    // Intensities 0 and 1 share all their colours; 2 and 3 differ in Playlist and NetPlaylist
    // alone, which stay dim until 3.
    for (int intensity = 0; intensity < 4; ++intensity) {
        palette.SetIntensity(intensity);
        EXPECT_EQ(intensity, palette.GetIntensity());
        for (int color = 0; color < 14; ++color) {
            const auto system = static_cast<SystemColor>(color);
            EXPECT_EQ(expected[color][intensity], Value(palette[system]))
                << SystemColorHelper::ToString(system) << " at " << intensity;
        }
    }
}

TEST(SystemPaletteTest, AFreshPaletteIsDim)
{
    SystemPalette& instance = SystemPalette::GetInstance();
    EXPECT_EQ(&instance, &SystemPalette::GetInstance());
    // This holds as long as no other test in the same process changes the intensity of the shared
    // instance.
    EXPECT_EQ(0, instance.GetIntensity());
    EXPECT_EQ(0x0C0C0Cu, Value(instance[SystemColor::White]));
    EXPECT_EQ(1, instance.IndexOf(Rgb(0x0C0C0C)));
}

TEST(SystemPaletteTest, IndexOfGivesTheLowestMatch)
{
    SystemPalette palette;
    EXPECT_EQ(0, palette.IndexOf(Rgb(0x000000)));
    // Yellow and Playlist share a value at intensity 0.
    EXPECT_EQ(10, palette.IndexOf(Rgb(0x0C0C00)));
    // A colour that is not in the current table gives -1.
    EXPECT_EQ(-1, palette.IndexOf(Rgb(0x123456)));
    palette.SetIntensity(3);
    EXPECT_EQ(10, palette.IndexOf(Rgb(0xFFFF00)));
    // At 3, Yellow (10) and Playlist (12) are both 0xFFFF00 and the lower index wins. At 2, Yellow
    // is bright but Playlist is still 0x0C0C00, so the same dim value that gave 10 at intensity 0
    // now gives 12.
    palette.SetIntensity(2);
    EXPECT_EQ(12, palette.IndexOf(Rgb(0x0C0C00)));
}

TEST(SystemPaletteTest, RefusedIntensityKeepsThePalette)
{
    SystemPalette palette;
    // 2 differs from the initial 0, so a refused call that fell back to the start state would be
    // noticed.
    palette.SetIntensity(2);
    // The check casts to an unsigned type, which turns -1 into 4294967295; one comparison thus
    // refuses negative and too large values alike.
    for (const int intensity : {4, -1, 100}) {
        try {
            palette.SetIntensity(intensity);
            ADD_FAILURE() << intensity;
        } catch (const Exception::PreCondition& e) {
            EXPECT_STREQ("PreCondition static_cast<uint32_t>(value) < sizeof(_palettes) / sizeof(_palettes[0])",
                         e.what());
        }
        EXPECT_EQ(2, palette.GetIntensity());
        EXPECT_EQ(0xFFFFFFu, Value(palette[SystemColor::White]));
    }
}

// A colour set by hand survives setting the same intensity and is replaced by another one.
TEST(SystemPaletteTest, HandSetColoursLiveUntilTheIntensityChanges)
{
    SystemPalette palette;
    palette[SystemColor::Red] = Rgb(0x123456);
    EXPECT_EQ(0x123456u, Value(palette[SystemColor::Red]));
    EXPECT_EQ(2, palette.IndexOf(Rgb(0x123456)));
    const ColorRgb read = palette[SystemColor::Red];
    EXPECT_EQ(0x123456u, Value(read));

    palette.SetIntensity(0);
    EXPECT_EQ(0x123456u, Value(palette[SystemColor::Red]));
    // The built-in Red is 0x0C0000 at both 0 and 1, so it is the change of intensity that reloads
    // the table, not a difference in the colours.
    palette.SetIntensity(1);
    EXPECT_EQ(0x0C0000u, Value(palette[SystemColor::Red]));
}

TEST(SystemPaletteTest, OnlyPaletteColoursCanBeLookedUp)
{
    SystemPalette palette;
    // The const reference selects the read-only index operator; the assignments through palette
    // cover the writable one.
    const SystemPalette& constant = palette;
    for (const auto color : {SystemColor::Any, SystemColor::Blinking, SystemColor::Custom, SystemColor::Unknown,
                             static_cast<SystemColor>(99)}) {
        try {
            static_cast<void>(constant[color]);
            ADD_FAILURE() << static_cast<int>(color);
        } catch (const Exception::PreCondition& e) {
            EXPECT_STREQ("PreCondition color < SystemColor::Any", e.what());
        }
        EXPECT_THROW(palette[color] = Rgb(0), Exception::PreCondition);
    }
    // A negative value must not index before the table.
    EXPECT_THROW(static_cast<void>(constant[static_cast<SystemColor>(-1)]), Exception::PreCondition);
    EXPECT_THROW(palette[static_cast<SystemColor>(-1)] = Rgb(0), Exception::PreCondition);
}

// Web-service threads change the palette while others read it: a read never sees half a change.
TEST(SystemPaletteTest, ConcurrentChangesAndReadsSeeWholeColours)
{
    SystemPalette palette;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            // The writer alternates between all bits set and none, so a torn read would show up as
            // a mixture such as 0xFF0000.
            palette[SystemColor::Orange] = (i % 2 == 0) ? Rgb(0xFFFFFF) : Rgb(0x000000);
            // The intensity is set every 1000 rounds, to 2 at 0, 2000 and so on and to 3 at 1000,
            // 3000 and so on. Each such change replaces the hand-set colour by the built-in
            // orange.
            if (i % 1000 == 0)
                palette.SetIntensity(i % 2000 == 0 ? 2 : 3);
        }
        done = true;
    });
    int reads = 0;
    // The second condition guarantees at least one read even if the writer finishes before this
    // loop starts.
    while (!done || reads == 0) {
        const uint32_t value = Value(palette[SystemColor::Orange]);
        // Allowed are the two hand-set colours, the orange of intensities 2 and 3, and the dim
        // orange from before the first change.
        EXPECT_TRUE(value == 0xFFFFFF || value == 0x000000 || value == 0xFF3200 || value == 0x0C0200) << value;
        palette.IndexOf(Rgb(0xFFFFFF));
        ++reads;
    }
    // The writer uses palette and done by reference, so it must have ended before they are
    // destroyed.
    writer.join();
}
