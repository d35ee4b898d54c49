// The hysteresis feature: defaults and its change marks for the enabled state and the debounce parameters.
#include "Oru/DevireController/Features/HysteresisFeature.h"

#include <gtest/gtest.h>

using namespace Oru::DevireController::Features;

namespace {
// Disables and clears marks as the module protocol's hysteresis does, and shows its state.
class ObservedHysteresis : public HysteresisFeature
{
public:
    void Disable() { _enabled.store(false); }
    void Written()
    {
        _enableChanged.store(false);
        _parametersChanged.store(false);
    }
    bool Enabled() const { return _enabled.load(); }
    bool EnableChanged() const { return _enableChanged.load(); }
    bool ParametersChanged() const { return _parametersChanged.load(); }
};
} // namespace

TEST(HysteresisFeatureTest, StartsEnabledWithTheEnabledStateMarked)
{
    ObservedHysteresis hysteresis;
    EXPECT_TRUE(hysteresis.Enabled());
    EXPECT_TRUE(hysteresis.EnableChanged());
    EXPECT_FALSE(hysteresis.ParametersChanged());
    EXPECT_EQ(1800, hysteresis.GetDebounceTime());
    EXPECT_EQ(3, hysteresis.GetDebounceSpan());
    EXPECT_EQ(50, hysteresis.GetNotificationPeriod());
}

TEST(HysteresisFeatureTest, EnableOnAFreshFeatureChangesNothing)
{
    ObservedHysteresis hysteresis;
    hysteresis.Enable();
    EXPECT_TRUE(hysteresis.Enabled());
    EXPECT_TRUE(hysteresis.EnableChanged());
    EXPECT_FALSE(hysteresis.ParametersChanged());
}

// Enabling twice must write once: only the change from disabled marks.
TEST(HysteresisFeatureTest, EnableAfterDisableMarksOnce)
{
    ObservedHysteresis hysteresis;
    hysteresis.Written();
    hysteresis.Disable();
    EXPECT_FALSE(hysteresis.EnableChanged());

    hysteresis.Enable();
    EXPECT_TRUE(hysteresis.Enabled());
    EXPECT_TRUE(hysteresis.EnableChanged());
    hysteresis.Written();
    hysteresis.Enable();
    EXPECT_FALSE(hysteresis.EnableChanged());
}

TEST(HysteresisFeatureTest, DebounceParametersAreMarkedEvenWhenUnchanged)
{
    ObservedHysteresis hysteresis;
    hysteresis.SetDebounceParameters(1800, 3);
    EXPECT_TRUE(hysteresis.ParametersChanged());
    hysteresis.Written();
    hysteresis.SetDebounceParameters(30, 5);
    EXPECT_TRUE(hysteresis.ParametersChanged());
    EXPECT_EQ(30, hysteresis.GetDebounceTime());
    EXPECT_EQ(5, hysteresis.GetDebounceSpan());
    EXPECT_TRUE(hysteresis.Enabled());
}
