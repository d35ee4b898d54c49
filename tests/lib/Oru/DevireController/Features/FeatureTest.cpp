// The feature base: defaults, the notification period and cross-thread delivery of key signals.
#include "Oru/DevireController/Features/Feature.h"

#include "Oru/DevireController/Features/BlinkUpdaterFeature.h"
#include "Oru/DevireController/Features/FeaturesVisitor.h"
#include "Oru/DevireController/Features/KeyEventArgs.h"
#include "Oru/DevireController/ModuleList.h"
#include "Oru/DevireController/ModuleTaskQueue.h"
#include "Oru/DevireController/Tessolan/CommunicationProtocolTessolan.h"

#include "support/Borrowed.h"
#include "support/EventLoop.h"
#include "support/ScriptedCommunication.h"

#include <QMetaType>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace Oru::DevireController;
using namespace Oru::DevireController::Features;

namespace {

// A feature with a key signal, as the key features have.
class SignallingFeature : public Feature
{
    Q_OBJECT

public:
    // Both overloads stay empty because no test here sends a visitor to this feature.
    void Accept(FeaturesVisitor&) override {}
    void Accept(const ConstFeaturesVisitor&) const override {}

signals:
    // The body is generated by moc, which is why FeatureTest.moc is included at the end: a
    // Q_OBJECT class defined in a .cpp file does not link without it.
    void pressed(const KeyEventArgs& args);
};

} // namespace

TEST(FeatureTest, DefaultsAskFor50MillisecondsAndWriteNothing)
{
    SignallingFeature feature;
    EXPECT_EQ(50, feature.GetNotificationPeriod());
    feature.SetNotificationPeriod(100);
    EXPECT_EQ(100, feature.GetNotificationPeriod());

    // WriteModified and Stop are the base class versions here. They run against a real protocol
    // over a scripted communication, so an unwanted write would show up either as a future or as a
    // recorded write.
    ModuleTaskQueue queue;
    Oru::Testing::ScriptedCommunication communication;
    Tessolan::CommunicationProtocolTessolan protocol(queue, Oru::Testing::Borrowed(communication), {});
    std::vector<std::future<void>> futures;
    feature.WriteModified(protocol, futures);
    feature.Stop();
    EXPECT_TRUE(futures.empty());
    EXPECT_TRUE(communication.Writes().empty());
}

// Without registered argument types Qt drops a queued signal with only a warning.
TEST(FeatureTest, KeySignalsReachAnotherThreadQueued)
{
    SignallingFeature feature;
    // QMetaType finds a type by its exact name, so the short and the qualified spelling each need
    // their own registration.
    EXPECT_NE(QMetaType::UnknownType, QMetaType::type("KeyEventArgs"));
    EXPECT_NE(QMetaType::UnknownType, QMetaType::type("Oru::DevireController::Features::KeyEventArgs"));

    QObject receiver;
    std::vector<KeyEventArgs> received;
    QObject::connect(
        &feature, &SignallingFeature::pressed, &receiver, [&](const KeyEventArgs& args) { received.push_back(args); },
        Qt::QueuedConnection);
    std::thread emitter([&] { emit feature.pressed(KeyEventArgs{3, KeyState::JustPressed}); });
    // The emitter has ended before the event loop runs, so the signal can arrive only through the
    // queue. The slot runs on this thread, where receiver lives, and received therefore needs no
    // lock. The temporary KeyEventArgs is gone by then; what arrives is Qt's copy.
    emitter.join();
    ASSERT_TRUE(Oru::Testing::RunEventLoopUntil([&] { return !received.empty(); }));
    EXPECT_EQ(3, received[0].key);
    EXPECT_EQ(KeyState::JustPressed, received[0].state);
}

namespace {
// Fails the test on any visit.
class NoVisits : public FeaturesVisitor
{
public:
    // The overloads for const features serve the const Accept and the others the non-const one, so
    // both sets must fail for the test to cover both calls.
    void Visit(const ButtonsFeature&) const override { ADD_FAILURE(); }
    void Visit(const IconButtonsFeature&) const override { ADD_FAILURE(); }
    void Visit(const ILedsFeature&) const override { ADD_FAILURE(); }
    void Visit(const OledFeature&) const override { ADD_FAILURE(); }
    void Visit(const KeysFeature&) const override { ADD_FAILURE(); }
    void Visit(const DialFeature&) const override { ADD_FAILURE(); }
    void Visit(const LeverFeature&) const override { ADD_FAILURE(); }
    void Visit(const HysteresisFeature&) const override { ADD_FAILURE(); }
    void Visit(const Flash&) const override { ADD_FAILURE(); }
    void Visit(ButtonsFeature&) override { ADD_FAILURE(); }
    void Visit(IconButtonsFeature&) override { ADD_FAILURE(); }
    void Visit(ILedsFeature&) override { ADD_FAILURE(); }
    void Visit(OledFeature&) override { ADD_FAILURE(); }
    void Visit(KeysFeature&) override { ADD_FAILURE(); }
    void Visit(DialFeature&) override { ADD_FAILURE(); }
    void Visit(LeverFeature&) override { ADD_FAILURE(); }
    void Visit(HysteresisFeature&) override { ADD_FAILURE(); }
    void Visit(Flash&) override { ADD_FAILURE(); }
};
} // namespace

TEST(BlinkUpdaterFeatureTest, IsNeverVisitedAndAlternatesItsPhase)
{
    // No module is added to the list, so the test sees only the updater's own phase.
    auto modules = std::make_shared<ModuleList>();
    BlinkUpdaterFeature updater(modules);
    NoVisits visitor;
    updater.Accept(visitor);
    // The casts select the const Accept; a plain call on updater would pick the non-const overload
    // again.
    static_cast<const BlinkUpdaterFeature&>(updater).Accept(static_cast<const ConstFeaturesVisitor&>(visitor));

    EXPECT_FALSE(updater.IsAlternatePhase());
    updater.ToggleBlink();
    EXPECT_TRUE(updater.IsAlternatePhase());
    // A second toggle has to lead back to the first phase, which shows that the phase alternates
    // and is not merely set.
    updater.ToggleBlink();
    EXPECT_FALSE(updater.IsAlternatePhase());
}

#include "FeatureTest.moc"
