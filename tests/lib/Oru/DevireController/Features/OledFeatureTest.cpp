// The OLED feature: icon slots and their buttons, toggling, the marks, alternate icons, contrast, full screen, progress.
#include "Oru/DevireController/Features/OledFeature.h"

#include "Oru/DevireController/Features/FeaturesVisitor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace Oru::DevireController::Features;

namespace {
// Clears every mark, as a completed write of the module protocol does.
void Written(OledFeature& oled)
{
    // The feature keeps three separate marks, and a new one starts with all of them set. A mark
    // left over here would look like the effect of the setter under test.
    oled.SetDirty(false);
    oled.SetContrastDirty(false);
    oled.SetProgressDirty(false);
}
} // namespace

TEST(OledFeatureTest, FreshFeatureHasEveryMarkSet)
{
    // The first argument is the number of icon slots; the second decides whether there is a
    // progress bar, 0 for none and 1 for the lever display.
    OledFeature oled(20, 0);
    EXPECT_TRUE(oled.IsDirty());
    EXPECT_TRUE(oled.IsContrastDirty());
    // Set also without a progress bar, so that the first write sends one bar command.
    EXPECT_TRUE(oled.IsProgressDirty());
    EXPECT_EQ(128, oled.GetContrast());
    EXPECT_FALSE(oled.IsFullscreen());
    // 255 is the screen number that stands for no full screen.
    EXPECT_EQ(255, oled.GetScreen());
    EXPECT_EQ(0, oled.GetProgress());
    EXPECT_EQ(0, oled.GetIconsOffset());
    EXPECT_FALSE(oled.ShowAlternateIcons());
    EXPECT_EQ(std::vector<uint16_t>(20, 0), oled.GetIcons());
    EXPECT_EQ(std::vector<uint16_t>(20, 0), oled.GetAlternateIcons());
    EXPECT_EQ(50, oled.GetNotificationPeriod());
}

// Button n owns slot 2n for its top icon and slot 2n + 1 for its bottom icon, so button 3 has
// slots 6 and 7. The test writes by button and reads by slot to pin this down, and checks that
// setting the bottom icon leaves the top one.
TEST(OledFeatureTest, ButtonsOwnTwoSlots)
{
    OledFeature oled(20, 0);
    Written(oled);
    oled.SetTopIcon(3, 48, 49);
    EXPECT_EQ(48, oled.GetIcon(6));
    EXPECT_EQ(49, oled.GetAlternateIcon(6));
    EXPECT_TRUE(oled.IsDirty());
    oled.SetBottomIcon(3, 88, 88);
    EXPECT_EQ(88, oled.GetBottomIcon(3));
    EXPECT_EQ(88, oled.GetIcon(7));
    EXPECT_EQ(48, oled.GetTopIcon(3));
}

// Setters ignore a slot beyond the display, getters and toggles throw for it.
TEST(OledFeatureTest, SlotsBeyondTheDisplay)
{
    OledFeature oled(20, 0);
    Written(oled);
    // With 20 slots the buttons run from 0 to 9. Button 10 would start at slot 20, the first one
    // past the end.
    oled.SetTopIcon(10, 48, 49);
    oled.SetIcon(20, 48, 49);
    oled.SetIcon(0xFFFF, 48, 49);
    EXPECT_FALSE(oled.IsDirty());
    EXPECT_EQ(std::vector<uint16_t>(20, 0), oled.GetIcons());
    EXPECT_THROW(oled.GetTopIcon(10), std::out_of_range);
    EXPECT_THROW(oled.GetBottomIcon(10), std::out_of_range);
    EXPECT_THROW(oled.GetIcon(20), std::out_of_range);
    EXPECT_THROW(oled.GetAlternateIcon(20), std::out_of_range);
    EXPECT_THROW(oled.ToggleIcon(20), std::out_of_range);
    EXPECT_THROW(oled.ToggleTopIcon(10), std::out_of_range);
    EXPECT_THROW(oled.ToggleBottomIcon(10), std::out_of_range);
    // A toggle that throws must not leave a mark behind either.
    EXPECT_FALSE(oled.IsDirty());
}

TEST(OledFeatureTest, SettingTheStoredIdsMarksNothing)
{
    OledFeature oled(14, 0);
    oled.SetIcon(4, 48, 49);
    Written(oled);
    oled.SetIcon(4, 48, 49);
    EXPECT_FALSE(oled.IsDirty());
    // Only the alternate id differs from the stored pair, and that is enough for a mark.
    oled.SetIcon(4, 48, 48);
    EXPECT_TRUE(oled.IsDirty());
}

// The ids used here form pairs of an even and the next odd number: 48 becomes 49 and returns to
// 48, 156 becomes 157 and 42 becomes 43. A toggle changes the icon and the alternate icon of the
// slot together.
TEST(OledFeatureTest, ToggleSwitchesBothIdsToTheSelectedFormAndBack)
{
    OledFeature oled(20, 0);
    oled.SetIcon(2, 48, 48);
    Written(oled);
    oled.ToggleIcon(2);
    EXPECT_EQ(49, oled.GetIcon(2));
    EXPECT_EQ(49, oled.GetAlternateIcon(2));
    EXPECT_TRUE(oled.IsDirty());
    oled.ToggleIcon(2);
    EXPECT_EQ(48, oled.GetIcon(2));
    EXPECT_EQ(48, oled.GetAlternateIcon(2));

    // Button 1 owns slots 2 and 3. Slot 3 was not set before, so its toggle takes it from id 0 to
    // 1.
    oled.SetTopIcon(1, 156, 42);
    oled.ToggleTopIcon(1);
    oled.ToggleBottomIcon(1);
    EXPECT_EQ(157, oled.GetIcon(2));
    EXPECT_EQ(43, oled.GetAlternateIcon(2));
    EXPECT_EQ(1, oled.GetIcon(3));
}

// Equal icon sets leave nothing to write when the shown set switches.
TEST(OledFeatureTest, SwitchingToEqualAlternateIconsMarksNothing)
{
    OledFeature oled(20, 0);
    // Slot 0 holds 48 in both sets and the other slots hold 0 in both, so the two sets are equal
    // as a whole.
    oled.SetIcon(0, 48, 48);
    Written(oled);
    // The overload with an argument selects the set, the one without reads the selection.
    oled.ShowAlternateIcons(true);
    EXPECT_TRUE(oled.ShowAlternateIcons());
    EXPECT_FALSE(oled.IsDirty());
}

TEST(OledFeatureTest, SwitchingToDifferentAlternateIconsMarksOncePerSwitch)
{
    OledFeature oled(20, 0);
    // A single slot with two different ids is enough to make the switch a change of the display.
    oled.SetIcon(0, 48, 49);
    Written(oled);
    oled.ShowAlternateIcons(true);
    EXPECT_TRUE(oled.IsDirty());
    oled.ShowAlternateIcons(false);
    EXPECT_FALSE(oled.ShowAlternateIcons());
    EXPECT_TRUE(oled.IsDirty());
}

TEST(OledFeatureTest, Contrast)
{
    OledFeature oled(20, 0);
    oled.SetContrastDirty(false);
    // 128 is both the initial and the default contrast, so neither this call nor the next one
    // changes the value or raises the mark.
    oled.SetContrast(128);
    oled.SetDefaultContrast();
    EXPECT_FALSE(oled.IsContrastDirty());
    oled.SetMaxContrast();
    EXPECT_EQ(255, oled.GetContrast());
    EXPECT_TRUE(oled.IsContrastDirty());
    oled.SetMinContrast();
    EXPECT_EQ(0, oled.GetContrast());
    oled.SetContrast(77);
    EXPECT_EQ(77, oled.GetContrast());
}

TEST(OledFeatureTest, FullScreenAndBackOnTheLeverDisplay)
{
    OledFeature oled(20, 1);
    Written(oled);
    // Showing a screen raises the general mark but not the progress mark; asking for the same
    // screen again, further down, raises neither.
    oled.ShowFullscreen(3);
    EXPECT_TRUE(oled.IsFullscreen());
    EXPECT_EQ(3, oled.GetScreen());
    EXPECT_TRUE(oled.IsDirty());
    EXPECT_FALSE(oled.IsProgressDirty());
    Written(oled);
    oled.ShowFullscreen(3);
    EXPECT_FALSE(oled.IsDirty());

    // Going back to the icons raises the progress mark as well, which entering full screen did not
    // do.
    oled.HideFullscreen();
    EXPECT_EQ(255, oled.GetScreen());
    EXPECT_FALSE(oled.IsFullscreen());
    EXPECT_TRUE(oled.IsDirty());
    EXPECT_TRUE(oled.IsProgressDirty());

    // Hiding what is not shown does nothing.
    Written(oled);
    oled.HideFullscreen();
    EXPECT_FALSE(oled.IsDirty());
    EXPECT_FALSE(oled.IsProgressDirty());
}

TEST(OledFeatureTest, FullScreen255StoresNoneWithoutTheProgressMark)
{
    OledFeature oled(20, 1);
    oled.ShowFullscreen(2);
    Written(oled);
    // Passing 255 ends in the same stored state as HideFullscreen() and marks the display, since 2
    // was shown before. The difference is the progress mark, which stays down on this path.
    oled.ShowFullscreen(255);
    EXPECT_FALSE(oled.IsFullscreen());
    EXPECT_TRUE(oled.IsDirty());
    EXPECT_FALSE(oled.IsProgressDirty());
}

TEST(OledFeatureTest, ProgressMarkNeedsAProgressBar)
{
    OledFeature plain(20, 0);
    // A new feature has this mark set even without a bar, so it is cleared first. After that, a
    // request to set it has no effect on a display without a bar.
    plain.SetProgressDirty(false);
    plain.SetProgressDirty(true);
    EXPECT_FALSE(plain.IsProgressDirty());
    EXPECT_FALSE(plain.HasProgressBar());

    OledFeature lever(20, 1);
    lever.SetProgressDirty(false);
    lever.SetProgress(200);
    EXPECT_EQ(200, lever.GetProgress());
    // Setting the value marks nothing by itself.
    EXPECT_FALSE(lever.IsProgressDirty());
    // Storing a new value and asking for it to be written are two steps: the caller raises the
    // mark itself.
    lever.SetProgressDirty(true);
    EXPECT_TRUE(lever.IsProgressDirty());
}

TEST(OledFeatureTest, IconsOffsetLeavesTheStoredIds)
{
    OledFeature oled(20, 0);
    oled.SetIcon(0, 48, 49);
    // The offset is stored beside the ids and not added to them: slot 0 still reads 48, not 50.
    oled.SetIconsOffset(2);
    EXPECT_EQ(2, oled.GetIconsOffset());
    EXPECT_EQ(48, oled.GetIcon(0));
}
