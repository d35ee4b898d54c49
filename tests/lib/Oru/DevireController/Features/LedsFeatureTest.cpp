// The LED features: colour tests and descriptions, bulk setters, the change mark and the blink switch.
#include "Oru/DevireController/Features/LedsFeature.h"

#include "Oru/DevireController/Features/FeaturesVisitor.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/Wy/Core/Exception.h"

#include "support/RecordingProtocol.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

using namespace Oru::DevireController::Features;
using Oru::Testing::RecordingProtocol;
using PreCondition = Oru::Wy::Core::Exception::PreCondition;

namespace {

// Exercises LedsFeature on its own, with 15 LEDs that each hold a colour and an alternate colour,
// and one change mark for the whole feature. Set and SetAll store colours and raise the mark,
// WriteModified hands out a future, and waiting on that future clears the mark again. A new
// feature starts dark and marked, so a test that looks for a fresh mark runs Write() first. The
// palette is the instance shared by the whole process; the one test that changes an intensity
// therefore builds its own.
class LedsFeatureTest : public ::testing::Test
{
protected:
    ColorRgb Of(SystemColor color) const { return palette[color]; }

    // One write pass of the feature, with its futures waited for.
    void Write()
    {
        std::vector<std::future<void>> futures;
        leds.WriteModified(protocol, futures);
        // WriteModified leaves the mark set; get() is what clears it, and it also rethrows an
        // exception stored in the future, which then fails the test.
        for (auto& future : futures)
            future.get();
    }

    const SystemPalette& palette = SystemPalette::GetInstance();
    RecordingProtocol protocol;
    // Members are initialised in declaration order, so palette must stay above leds, which is
    // built from it. The first 15 is the number of LEDs in use, the second the size of the colour
    // arrays.
    LedsFeature leds{palette, 15, 15};
};

// Passes if the call throws PreCondition with exactly this text. The text quotes the checked
// expression, so rewording a condition in the library breaks the callers of this helper. An
// exception of another type is not caught here and fails the test through gtest.
void ExpectPreCondition(const std::function<void()>& call, const std::string& message)
{
    try {
        call();
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const PreCondition& e) {
        EXPECT_EQ(message, e.what());
    }
}

} // namespace

TEST_F(LedsFeatureTest, FreshLedsAreOffAndMarked)
{
    EXPECT_EQ(15, leds.GetCount());
    EXPECT_TRUE(leds.IsDirty());
    // Both colours of a new LED are black, so it is steady; its description is "Off", not the
    // palette name "Black".
    for (int led = 0; led < 15; ++led) {
        EXPECT_TRUE(leds.IsOff(led)) << led;
        EXPECT_EQ("Off", leds.ToString(led)) << led;
        EXPECT_FALSE(leds.IsBlinking(led)) << led;
    }
    EXPECT_EQ(50, leds.GetNotificationPeriod());
}

TEST_F(LedsFeatureTest, ColourTests)
{
    // Two equal colours make a steady LED; two different ones make it blink.
    leds.Set(3, Of(SystemColor::Red), Of(SystemColor::Red));
    EXPECT_TRUE(leds.Is(3, SystemColor::Red));
    EXPECT_FALSE(leds.IsBlinking(3));
    EXPECT_TRUE(leds.Is(3, SystemColor::Any));
    EXPECT_FALSE(leds.Is(3, SystemColor::Blinking));

    // A blinking LED is no palette colour, but it is lit.
    leds.Set(3, Of(SystemColor::Red), Of(SystemColor::Black));
    EXPECT_TRUE(leds.IsBlinking(3));
    EXPECT_FALSE(leds.Is(3, SystemColor::Red));
    EXPECT_FALSE(leds.IsOff(3));
    EXPECT_TRUE(leds.Is(3, SystemColor::Blinking));
    EXPECT_TRUE(leds.Is(3, SystemColor::Any));
    // LED 4 was left dark, so Any does not match it: Any asks for a lit LED.
    EXPECT_FALSE(leds.Is(4, SystemColor::Any));
}

TEST_F(LedsFeatureTest, ColourTestOfNoPaletteColourThrows)
{
    // Any and Blinking are valid questions for Is(), as the test above shows, although they fail
    // the condition quoted in the message. Custom, Unknown and a number outside the enum are
    // refused.
    for (const SystemColor color : {SystemColor::Custom, SystemColor::Unknown, static_cast<SystemColor>(40)})
        ExpectPreCondition([&] { leds.Is(0, color); }, "PreCondition color < SystemColor::Any");
}

TEST_F(LedsFeatureTest, DescriptionNamesPaletteColoursOrGivesHexadecimal)
{
    // The description looks at the first colour alone: LED 0 blinks between white and black and
    // still reads "White", and LED 2 reads "#ABCDEF" in spite of its black alternate.
    leds.Set(0, Of(SystemColor::White), Of(SystemColor::Black));
    leds.Set(1, ColorRgb{0x12, 0x34, 0x56}, ColorRgb{0x12, 0x34, 0x56});
    leds.Set(2, ColorRgb{0xAB, 0xCD, 0xEF}, ColorRgb{0, 0, 0});
    leds.Set(3, Of(SystemColor::Teal), Of(SystemColor::Teal));
    EXPECT_EQ("White", leds.ToString(0));
    EXPECT_EQ("#123456", leds.ToString(1));
    EXPECT_EQ("#ABCDEF", leds.ToString(2));
    EXPECT_EQ("Teal", leds.ToString(3));
}

TEST_F(LedsFeatureTest, SetMarksOnlyAChangeAndIgnoresIndexesOutside)
{
    Write();
    EXPECT_FALSE(leds.IsDirty());
    // Black on black is what LED 2 already holds, so storing it again is no change.
    leds.Set(2, ColorRgb{0, 0, 0}, ColorRgb{0, 0, 0});
    EXPECT_FALSE(leds.IsDirty());
    // 15 is the first index past the end. Set() drops all three without throwing and without a
    // mark.
    for (const int outside : {15, 16, -1})
        leds.Set(outside, Of(SystemColor::Red), Of(SystemColor::Red));
    EXPECT_FALSE(leds.IsDirty());
    leds.Set(14, Of(SystemColor::Red), Of(SystemColor::Blue));
    EXPECT_TRUE(leds.IsDirty());
    EXPECT_EQ(Of(SystemColor::Blue), leds.GetAlternateColor(14));
}

TEST_F(LedsFeatureTest, SetAllForms)
{
    // With one argument the alternate colour is set as well: were it left black, LED 14 would
    // blink and Is() would not report Green.
    leds.SetAll(Of(SystemColor::Green));
    EXPECT_TRUE(leds.Is(14, SystemColor::Green));
    leds.SetAll(SystemColor::Red, SystemColor::Blue);
    for (int led = 0; led < 15; ++led) {
        EXPECT_EQ(Of(SystemColor::Red), leds.GetColor(led));
        EXPECT_EQ(Of(SystemColor::Blue), leds.GetAlternateColor(led));
    }
    leds.SetAll(SystemColor::Yellow);
    EXPECT_TRUE(leds.Is(0, SystemColor::Yellow));
    leds.SetAll(Of(SystemColor::Black), Of(SystemColor::Pink));
    EXPECT_TRUE(leds.Is(7, SystemColor::Blinking));
}

// A bad colour must be refused before any LED changes, also as the alternate colour.
TEST_F(LedsFeatureTest, SetAllOfNoPaletteColourThrowsAndChangesNothing)
{
    leds.SetAll(SystemColor::Orange);
    Write();
    ExpectPreCondition([&] { leds.SetAll(SystemColor::Custom); }, "PreCondition color < SystemColor::Any");
    // Red is valid and the alternate is not. If the first colour were stored before the second is
    // checked, the loop below would find red LEDs instead of orange ones.
    ExpectPreCondition([&] { leds.SetAll(SystemColor::Red, SystemColor::Any); },
                       "PreCondition color < SystemColor::Any");
    for (int led = 0; led < 15; ++led)
        EXPECT_TRUE(leds.Is(led, SystemColor::Orange)) << led;
    EXPECT_FALSE(leds.IsDirty());
}

// System colours are taken at the palette's intensity of the moment; a later change does not recolour.
TEST_F(LedsFeatureTest, SystemColoursFollowThePaletteIntensityOfTheCall)
{
    // A local palette keeps the intensity changes away from the shared instance that other tests
    // read.
    SystemPalette own;
    LedsFeature local(own, 2, 2);
    own.SetIntensity(0);
    const ColorRgb dim = own[SystemColor::Red];
    own.SetIntensity(3);
    const ColorRgb bright = own[SystemColor::Red];
    // If both intensities gave the same red, the last comparison would pass even for an LED that
    // had been recoloured.
    ASSERT_NE(dim, bright);
    local.SetAll(SystemColor::Red);
    own.SetIntensity(0);
    EXPECT_EQ(bright, local.GetColor(0));
}

TEST_F(LedsFeatureTest, ShowingAlternateColoursWithSteadyLedsShowsNothingNew)
{
    // Two states are kept apart: which colour set is selected, and whether the switch has
    // something visible to show. With all LEDs steady, the selection changes but the visible mark
    // stays down.
    leds.ShowAlternateColors(true);
    EXPECT_TRUE(leds.IsShowingAlternate());
    EXPECT_FALSE(leds.IsAlternateVisible());
    leds.ShowAlternateColors(false);

    leds.Set(5, Of(SystemColor::Red), Of(SystemColor::Black));
    leds.ShowAlternateColors(true);
    EXPECT_TRUE(leds.IsAlternateVisible());
    // The same selection again leaves the marks alone.
    leds.SetAlternateVisible(false);
    // LED 5 still blinks, but the alternate set is already selected, so this call is no switch and
    // does not raise the mark cleared above.
    leds.ShowAlternateColors(true);
    EXPECT_FALSE(leds.IsAlternateVisible());
}

// The plain feature sends nothing; it reports a button change on every call and clears its mark when waited on.
TEST_F(LedsFeatureTest, WriteReportsAButtonChangeAndClearsTheMarkWhenWaited)
{
    std::vector<std::future<void>> futures;
    leds.WriteModified(protocol, futures);
    EXPECT_EQ(1, protocol.ButtonChanges());
    ASSERT_EQ(1u, futures.size());
    // Asking for the write is not enough to clear the mark; it stays until the future is waited
    // on.
    EXPECT_TRUE(leds.IsDirty());
    // A change before the wait is cleared with it.
    leds.Set(0, Of(SystemColor::Red), Of(SystemColor::Red));
    futures[0].get();
    EXPECT_FALSE(leds.IsDirty());

    futures.clear();
    // The feature is unmarked by now, yet this pass again reports a button change and adds a
    // future.
    leds.WriteModified(protocol, futures);
    EXPECT_EQ(2, protocol.ButtonChanges());
    EXPECT_EQ(1u, futures.size());
    EXPECT_TRUE(protocol.Sent().empty());
}

TEST_F(LedsFeatureTest, CountAboveTheArraySizeThrows)
{
    ExpectPreCondition([&] { LedsFeature(palette, 9, 8); }, "PreCondition count <= arraySize");
    LedsFeature partly(palette, 5, 8);
    EXPECT_EQ(5, partly.GetCount());
    EXPECT_EQ(8, partly.GetArraySize());
    // GetColors() returns the whole array, so its size is 8 although 5 LEDs are in use.
    EXPECT_EQ(8u, partly.GetColors().size());
    // Entries beyond the LEDs in use cannot be set.
    partly.Set(6, ColorRgb{1, 2, 3}, ColorRgb{1, 2, 3});
    EXPECT_EQ((ColorRgb{0, 0, 0}), partly.GetColors()[6]);
}
