// The dial feature: defaults, the brake request against the reported brake, and its signal across threads.
#include "Oru/DevireController/Features/DialFeature.h"

#include "Oru/DevireController/IValueFilterProvider.h"

#include "support/EventLoop.h"

#include <QMetaType>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Oru::DevireController;
using namespace Oru::DevireController::Features;

namespace {

// Stores reports as the module protocol's dial does.
class ReportingDial : public DialFeature
{
public:
    void Report(int value, bool brake)
    {
        _value.store(value);
        _brake.store(brake);
        emit changed(DialEventArgs{0, value, brake});
    }
};

class Doubling : public IValueFilterProvider
{
public:
    int GetFilteredValue(int value) const override { return 2 * value; }
};

} // namespace

TEST(DialFeatureTest, StartsAtRestWithoutRequest)
{
    DialFeature dial;
    EXPECT_EQ(1, dial.GetCount());
    EXPECT_EQ(0, dial.GetValue());
    EXPECT_FALSE(dial.GetBrake());
    EXPECT_FALSE(dial.GetRequestedBrake());
    EXPECT_FALSE(dial.IsDirty());
    EXPECT_EQ(50, dial.GetNotificationPeriod());
    Doubling filter;
    dial.SetFilter(&filter);
    dial.SetFilter(nullptr);
    EXPECT_EQ(0, dial.GetValue());
}

TEST(DialFeatureTest, BrakeRequestEqualToTheReportedBrakeIsDropped)
{
    ReportingDial dial;
    dial.Report(0, true);
    dial.SetBrake(true);
    EXPECT_FALSE(dial.IsDirty());
    EXPECT_FALSE(dial.GetRequestedBrake());
}

TEST(DialFeatureTest, BrakeRequestAgainstTheReportedBrakeIsMarked)
{
    ReportingDial dial;
    dial.SetBrake(true);
    EXPECT_TRUE(dial.GetRequestedBrake());
    EXPECT_TRUE(dial.IsDirty());
    // The reported brake changes only with the module's report.
    EXPECT_FALSE(dial.GetBrake());
}

// A request equal to the reported state is dropped even while an opposite one is pending.
TEST(DialFeatureTest, ReleaseRequestWhileABrakeRequestIsPendingIsDropped)
{
    ReportingDial dial;
    dial.SetBrake(true);
    dial.SetBrake(false);
    EXPECT_TRUE(dial.GetRequestedBrake());
    EXPECT_TRUE(dial.IsDirty());
}

// Without the registered argument type a queued dial signal is dropped with only a warning.
TEST(DialFeatureTest, ChangedReachesAnotherThreadQueued)
{
    ReportingDial dial;
    EXPECT_NE(QMetaType::UnknownType, QMetaType::type("DialEventArgs"));
    EXPECT_NE(QMetaType::UnknownType, QMetaType::type("Oru::DevireController::Features::DialEventArgs"));
    QObject receiver;
    std::vector<DialEventArgs> received;
    QObject::connect(
        &dial, &DialFeature::changed, &receiver, [&](const DialEventArgs& args) { received.push_back(args); },
        Qt::QueuedConnection);
    std::thread input([&] { dial.Report(-3, true); });
    input.join();
    ASSERT_TRUE(Oru::Testing::RunEventLoopUntil([&] { return !received.empty(); }));
    EXPECT_EQ(0, received[0].index);
    EXPECT_EQ(-3, received[0].value);
    EXPECT_TRUE(received[0].brake);
    EXPECT_EQ(-3, dial.GetValue());
    EXPECT_TRUE(dial.GetBrake());
}
