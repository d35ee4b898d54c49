// The lever feature: defaults, its notification period and its signal across threads.
#include "Oru/DevireController/Features/LeverFeature.h"

#include "support/EventLoop.h"

#include <QMetaType>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Oru::DevireController::Features;

namespace {
// Stores positions as the module protocol's lever does.
class ReportingLever : public LeverFeature
{
public:
    void Report(int position)
    {
        _position.store(position);
        emit changed(LeverEventArgs{position});
    }
};
} // namespace

// The lever is the one feature that asks for notifications every 100 ms.
TEST(LeverFeatureTest, StartsAtZeroAndAsksFor100Milliseconds)
{
    LeverFeature lever;
    EXPECT_EQ(1, lever.GetCount());
    EXPECT_EQ(0, lever.GetValue());
    EXPECT_EQ(100, lever.GetNotificationPeriod());
    lever.SetFilter(nullptr);
    EXPECT_EQ(0, lever.GetValue());
}

TEST(LeverFeatureTest, ChangedReachesAnotherThreadQueued)
{
    ReportingLever lever;
    EXPECT_NE(QMetaType::UnknownType, QMetaType::type("LeverEventArgs"));
    EXPECT_NE(QMetaType::UnknownType, QMetaType::type("Oru::DevireController::Features::LeverEventArgs"));
    QObject receiver;
    std::vector<int> positions;
    QObject::connect(
        &lever, &LeverFeature::changed, &receiver, [&](const LeverEventArgs& args) { positions.push_back(args.position); },
        Qt::QueuedConnection);
    std::thread input([&] { lever.Report(200); });
    input.join();
    ASSERT_TRUE(Oru::Testing::RunEventLoopUntil([&] { return !positions.empty(); }));
    EXPECT_EQ(std::vector<int>{200}, positions);
    EXPECT_EQ(200, lever.GetValue());
}
