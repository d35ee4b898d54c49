// The module: creation, feature lookup, identity, life cycle, the blink rhythm, write passes and the per-type counts.
#include "Oru/DevireController/Module.h"

#include "Oru/DevireController/Communication/CommunicationError.h"
#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/Features/BlinkUpdaterFeature.h"
#include "Oru/DevireController/Features/FeaturesVisitor.h"
#include "Oru/DevireController/ModuleList.h"
#include "Oru/DevireController/Tessolan/CommunicationProtocolTessolan.h"
#include "Oru/DevireController/Tessolan/ModuleInformationTessolan.h"
#include "Oru/Wy/Core/Exception.h"

#include "support/ScriptedCommunication.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Oru::DevireController;
using namespace std::chrono_literals;
using Oru::Testing::ScriptedCommunication;
namespace Exception = Oru::Wy::Core::Exception;
using Clock = std::chrono::steady_clock;

namespace {

using Log = std::vector<std::string>;

// A feature that notes its writes and, when told, reports a changed button or fails.
class RecordingFeature : public Features::Feature
{
public:
    RecordingFeature(Log& log, std::string name) : _log(log), _name(std::move(name)) {}

    void Accept(Features::FeaturesVisitor&) override { _log.push_back("visit " + _name); }
    void Accept(const Features::ConstFeaturesVisitor&) const override { _log.push_back("const visit " + _name); }
    // The write is noted before the optional notification and the optional failure, so a feature
    // set to do both leaves its log entry, reports the button and then throws.
    void WriteModified(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>&) override
    {
        _log.push_back("write " + _name);
        if (buttonChanged)
            protocol.NotifyButtonChanged();
        if (fails)
            throw std::runtime_error("write failed");
    }

    bool buttonChanged = false;
    bool fails = false;

private:
    Log& _log;
    std::string _name;
};

// A type of its own that is also a RecordingFeature, for telling a lookup by exact type from one
// that accepts derived types.
class OtherFeature : public RecordingFeature
{
public:
    using RecordingFeature::RecordingFeature;
};

// Visits nothing itself: the features above note the walk.
class NullVisitor : public Features::FeaturesVisitor
{
public:
    // The visitor serves both walks: these overloads take the features of a const module, the
    // later ones those of a module that may be changed.
    void Visit(const Features::ButtonsFeature&) const override {}
    void Visit(const Features::IconButtonsFeature&) const override {}
    void Visit(const Features::ILedsFeature&) const override {}
    void Visit(const Features::OledFeature&) const override {}
    void Visit(const Features::KeysFeature&) const override {}
    void Visit(const Features::DialFeature&) const override {}
    void Visit(const Features::LeverFeature&) const override {}
    void Visit(const Features::HysteresisFeature&) const override {}
    void Visit(const Features::Flash&) const override {}
    void Visit(Features::ButtonsFeature&) override {}
    void Visit(Features::IconButtonsFeature&) override {}
    void Visit(Features::ILedsFeature&) override {}
    void Visit(Features::OledFeature&) override {}
    void Visit(Features::KeysFeature&) override {}
    void Visit(Features::DialFeature&) override {}
    void Visit(Features::LeverFeature&) override {}
    void Visit(Features::HysteresisFeature&) override {}
    void Visit(Features::Flash&) override {}
};

// Exposes the protected state and notes the virtual operations that subclasses override.
class ObservedModule : public Module
{
public:
    ObservedModule(std::unique_ptr<Communication::ICommunication>&& communication,
                   const std::shared_ptr<ModuleInformation>& information, const ButtonsUpdatedCallback& callback,
                   Log& log)
        : Module(std::move(communication), information, callback, nullptr), _log(log)
    {
    }

    // Logged before the base class acts, so the log shows where the stop falls among the
    // callbacks.
    void Stop() override
    {
        _log.push_back("stop");
        Module::Stop();
    }

    // Hands over the futures a test has prepared, in their order. The list is cleared because
    // moved-from futures would otherwise turn up as empty entries in the next pass. This override
    // hides the two-argument overload of the base class, which the using declaration brings back.
    void WriteModified(std::vector<std::future<void>>& futures) override
    {
        for (auto& future : passFutures)
            futures.push_back(std::move(future));
        passFutures.clear();
    }
    using Module::WriteModified;

    // The tests see 0 before the start, 1 after Start and 2 after Stop or Disconnect.
    int RunState() const { return _runState.load(); }
    bool NotificationsStopped() const { return _notificationsStopped; }

    std::vector<std::future<void>> passFutures;

private:
    Log& _log;
};

std::shared_ptr<ModuleInformation> BottomLeftTBar()
{
    auto information = std::make_shared<Tessolan::ModuleInformationTessolan>(0x04D8, 0xF04F);
    // The text sets type and position: the tests expect the type C_TBar and the name "C TBar
    // BottomLeft" from it.
    information->TryParse("0x0003 BLI");
    return information;
}

// Builds a module on a scripted communication. The tests run in the thread that creates the
// module, which therefore counts as its dispatching thread; work that has to be queued is posted
// from a helper thread.
class ModuleObjectTest : public ::testing::Test
{
protected:
    ModuleObjectTest()
    {
        auto owned = std::make_unique<ScriptedCommunication>(reinterpret_cast<void*>(0x1234), "Usb");
        // The module takes the ownership below, so the raw pointer is good only until the module
        // releases the communication. The flag set by the destruction callback tells when that has
        // happened.
        communication = owned.get();
        communication->OnDestroyed([this] { communicationDestroyed = true; });
        module = std::make_shared<ObservedModule>(std::move(owned), information, onButtonsUpdated, log);
    }

    std::shared_ptr<Features::BlinkUpdaterFeature> AddBlinkUpdater()
    {
        // The updater gets the fixture's module list, to which this module is not added.
        auto updater = std::make_shared<Features::BlinkUpdaterFeature>(modules);
        module->AddFeature(updater);
        return updater;
    }

    std::string NoCommunicationMessage() const
    {
        std::ostringstream text;
        // The address printed is that of the Module part of the object, hence the cast. The hex
        // manipulator writes no prefix, so the text supplies 0x itself.
        text << "no communication in module 0x" << std::hex
             << reinterpret_cast<std::uintptr_t>(static_cast<Module*>(module.get()));
        return text.str();
    }

    // Members are destroyed in reverse order, so the module goes first. Its features still write
    // to this log, and the communication's callback still sets its flag, while both exist.
    Log log;
    int buttonsUpdated = 0;
    // The module takes its own copy.
    ButtonsUpdatedCallback onButtonsUpdated = [this](const Module&) {
        ++buttonsUpdated;
        log.push_back("buttons updated");
    };
    std::shared_ptr<ModuleInformation> information = BottomLeftTBar();
    std::shared_ptr<ModuleList> modules = std::make_shared<ModuleList>();
    ScriptedCommunication* communication = nullptr;
    bool communicationDestroyed = false;
    std::shared_ptr<ObservedModule> module;
};

// Expects `call` to throw DevireControllerException with exactly `message`.
void ExpectControllerException(const std::function<void()>& call, const std::string& message)
{
    try {
        call();
        // Reached only when the call returned normally. Exceptions of other types are not caught
        // here and fail the test by themselves.
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const DevireControllerException& e) {
        EXPECT_EQ(message, e.what());
    }
}

} // namespace

TEST_F(ModuleObjectTest, CreateTakesTheCommunicationAndDoesNoInputOrOutput)
{
    auto owned = std::make_unique<ScriptedCommunication>();
    ScriptedCommunication* raw = owned.get();
    // Creation moves the pointer out of the caller's variable, and the raw address kept above
    // shows that the module holds the same object and not a replacement.
    const std::shared_ptr<Module> created = Module::Create(std::move(owned), information, onButtonsUpdated, nullptr);
    EXPECT_FALSE(owned);
    EXPECT_EQ(raw, &created->GetCommunication());
    EXPECT_EQ(information, created->GetInformation());
    EXPECT_TRUE(raw->Writes().empty());
    EXPECT_TRUE(raw->Reads().empty());
    EXPECT_EQ(0u, created->TaskQueueSize());
}

TEST_F(ModuleObjectTest, CreateWithoutButtonsUpdatedFunctionFailsAndDestroysTheCommunication)
{
    const ButtonsUpdatedCallback empty;
    bool destroyed = false;
    auto owned = std::make_unique<ScriptedCommunication>();
    owned->OnDestroyed([&] { destroyed = true; });
    try {
        // The exception comes out of Create, yet the caller must not be left with the
        // communication. Its own variable is still in scope at the final check, so the flag can be
        // set only if Create had taken the object and destroyed it.
        Module::Create(std::move(owned), information, empty, nullptr);
        ADD_FAILURE();
    } catch (const Exception::PreCondition& e) {
        EXPECT_STREQ("PreCondition _onButtonsUpdated", e.what());
    }
    EXPECT_TRUE(destroyed);
}

// The module keeps its own copy: the creator's function object may change or go.
TEST_F(ModuleObjectTest, ButtonsUpdatedFunctionIsCopiedAtCreation)
{
    auto feature = std::make_shared<RecordingFeature>(log, "a");
    feature->buttonChanged = true;
    module->AddFeature(feature);
    int replaced = 0;
    // Replaces the fixture's function after the module was built. The write pass must still call
    // the earlier one, which raises buttonsUpdated.
    onButtonsUpdated = [&](const Module&) { ++replaced; };
    Tessolan::CommunicationProtocolTessolan protocol(*module, module->GetSharedCommunication(), {});
    std::vector<std::future<void>> futures;
    module->WriteModified(protocol, futures);
    EXPECT_EQ(0, replaced);
    EXPECT_EQ(1, buttonsUpdated);
}

TEST_F(ModuleObjectTest, AddFeatureRefusesAnEmptyPointer)
{
    try {
        module->AddFeature(nullptr);
        ADD_FAILURE();
    } catch (const Exception::PreCondition& e) {
        // The text of the failed condition is part of the message.
        EXPECT_STREQ("PreCondition (bool)value", e.what());
    }
    // Asking for the base type would find a feature of any kind, so this shows that nothing was
    // added.
    EXPECT_FALSE(module->Has<Features::Feature>());
}

// A feature also matches when its type is derived from the one asked for, and the earliest added
// match wins. Asking for Feature or RecordingFeature gives the first one, while asking for
// OtherFeature skips it and gives the second of the three.
TEST_F(ModuleObjectTest, LookupsFindTheFirstFeatureOfAType)
{
    auto first = std::make_shared<RecordingFeature>(log, "first");
    auto other = std::make_shared<OtherFeature>(log, "other");
    auto second = std::make_shared<OtherFeature>(log, "second");
    module->AddFeature(first);
    module->AddFeature(other);
    module->AddFeature(second);

    EXPECT_EQ(first.get(), &module->Get<Features::Feature>());
    EXPECT_EQ(first.get(), &module->Get<RecordingFeature>());
    EXPECT_EQ(other.get(), &module->Get<OtherFeature>());
    EXPECT_EQ(other, module->GetPointer<OtherFeature>());
    EXPECT_TRUE(module->Has<RecordingFeature>());
    EXPECT_TRUE(module->Has<OtherFeature>());
    EXPECT_FALSE(module->Has<Features::BlinkUpdaterFeature>());
}

TEST_F(ModuleObjectTest, MissingFeatureNamesTheTypeAndTheModule)
{
    module->AddFeature(std::make_shared<RecordingFeature>(log, "a"));
    // The message carries the type name without its namespace, followed by the module's name.
    const std::string message = "Missing Feature BlinkUpdaterFeature in this Module C TBar BottomLeft";
    ExpectControllerException([&] { module->Get<Features::BlinkUpdaterFeature>(); }, message);
    ExpectControllerException([&] { module->GetPointer<Features::BlinkUpdaterFeature>(); }, message);
    // The feature present is of the base type RecordingFeature, which does not satisfy a request
    // for the derived type.
    ExpectControllerException([&] { module->Get<OtherFeature>(); },
                              "Missing Feature OtherFeature in this Module C TBar BottomLeft");
}

TEST_F(ModuleObjectTest, SetBlinkIntervalWithoutBlinkUpdaterThrowsForAnyValue)
{
    // 0 and 0xFFFF switch blinking off when there is an updater; without one they are refused like
    // an ordinary interval.
    for (const uint16_t interval : {0, 500, 0xFFFF})
        ExpectControllerException([&] { module->SetBlinkInterval(interval); },
                                  "Missing Feature BlinkUpdaterFeature in this Module C TBar BottomLeft");
}

TEST_F(ModuleObjectTest, AcceptWalksTheFeaturesInOrderOfAddition)
{
    module->AddFeature(std::make_shared<RecordingFeature>(log, "a"));
    // Sits between the two recording features and leaves no entry in the log, so the walk must
    // pass over it and still reach b.
    AddBlinkUpdater();
    module->AddFeature(std::make_shared<OtherFeature>(log, "b"));
    NullVisitor visitor;
    module->Accept(visitor);
    // The casts select the const overload of Accept, since the module and the visitor would
    // otherwise match the other one.
    static_cast<const Module&>(*module).Accept(static_cast<const Features::ConstFeaturesVisitor&>(visitor));
    EXPECT_EQ((Log{"visit a", "visit b", "const visit a", "const visit b"}), log);
}

TEST_F(ModuleObjectTest, IdentityComesFromTheCommunicationAndTheInformation)
{
    EXPECT_EQ(reinterpret_cast<void*>(0x1234), module->GetHandle());
    EXPECT_EQ("Usb", module->GetShortName());
    // The id is the handle in hex followed by the short name.
    EXPECT_EQ("0x1234 Usb", module->GetId());
    EXPECT_TRUE(module->HasDevice(reinterpret_cast<void*>(0x1234)));
    EXPECT_FALSE(module->HasDevice(reinterpret_cast<void*>(0x1235)));
    EXPECT_EQ("C TBar BottomLeft", module->GetName());
    EXPECT_EQ(ModuleType::C_TBar, module->GetType());
}

// After Wait the calls that need the communication throw a message naming the module by its
// address, while HasDevice just answers false. A second Wait finds nothing to release and does no
// harm.
TEST_F(ModuleObjectTest, WaitReleasesTheCommunicationOnce)
{
    module->Wait();
    EXPECT_TRUE(communicationDestroyed);
    EXPECT_FALSE(module->HasDevice(reinterpret_cast<void*>(0x1234)));
    const std::string message = NoCommunicationMessage();
    ExpectControllerException([&] { module->GetCommunication(); }, message);
    ExpectControllerException([&] { module->GetHandle(); }, message);
    ExpectControllerException([&] { module->GetShortName(); }, message);
    ExpectControllerException([&] { module->GetId(); }, message);
    module->Wait();
    // The object stays usable for its information.
    EXPECT_EQ("C TBar BottomLeft", module->GetName());
}

// A stop from the main thread while a waiter thread is inside a transfer:
// Wait must not destroy the communication under that transfer.
TEST_F(ModuleObjectTest, WaitLeavesTheCommunicationToADispatchInProgress)
{
    std::promise<void> dispatching;
    std::atomic<bool> waitCalled{false};
    bool deviceKept = false;
    // Holds the dispatch open until the main thread is about to call Wait, and then looks whether
    // the device is still there. Returning ends the dispatch, so the promise is set just once.
    module->SetIdleFunction([&](int) {
        dispatching.set_value();
        while (!waitCalled.load())
            std::this_thread::yield();
        // Room for a Wait that does not wait to take the communication away.
        std::this_thread::sleep_for(20ms);
        deviceKept = module->HasDevice(reinterpret_cast<void*>(0x1234));
        return TaskQueueControl::Return;
    });
    std::thread waiter([&] { module->WaitInputEvents(1000); });
    dispatching.get_future().wait();
    module->Stop();
    // Must come before Wait. Wait blocks until the dispatch has ended, and the dispatch ends only
    // after seeing this flag, so the other order would hang.
    waitCalled.store(true);
    module->Wait();
    waiter.join();
    EXPECT_TRUE(deviceKept);
    EXPECT_TRUE(communicationDestroyed);
}

// The dispatching thread itself may end the communication inside its own dispatch.
TEST_F(ModuleObjectTest, WaitInsideTheDispatchRunsAtOnce)
{
    module->SetIdleFunction([&](int) {
        // Waiting for the current dispatch to end would mean waiting for itself, so on the
        // dispatching thread Wait has to release the communication without waiting.
        module->Wait();
        return TaskQueueControl::Return;
    });
    EXPECT_TRUE(module->WaitInputEvents(1000));
    EXPECT_TRUE(communicationDestroyed);
}

TEST_F(ModuleObjectTest, DestroyingTheModuleDestroysTheCommunication)
{
    module.reset();
    EXPECT_TRUE(communicationDestroyed);
}

TEST_F(ModuleObjectTest, StartRecordsTheFlagAndRunsTheStartCallbacksOnce)
{
    int ready = 0;
    module->OnReady += [&](Module& started) {
        EXPECT_EQ(module.get(), &started);
        ++ready;
    };
    EXPECT_EQ(0, module->RunState());
    std::future<void> started = module->Start(true);
    // The base module has nothing to wait for and returns a future without a state, so callers
    // must check valid before waiting on it.
    EXPECT_FALSE(started.valid());
    EXPECT_EQ(1, module->RunState());
    EXPECT_EQ(1, ready);
    // The argument true of Start means that notifications begin stopped; the two calls below
    // switch the mark off and on again.
    EXPECT_TRUE(module->NotificationsStopped());

    EXPECT_FALSE(module->StartNotifications().valid());
    EXPECT_FALSE(module->NotificationsStopped());
    EXPECT_FALSE(module->StopNotifications().valid());
    EXPECT_TRUE(module->NotificationsStopped());
}

// The callbacks run in the order they were added and can already see the mark; Stop follows after
// the last of them.
TEST_F(ModuleObjectTest, DisconnectCallsTheDisconnectCallbacksBeforeStop)
{
    EXPECT_FALSE(module->IsDisconnected());
    module->OnDisconnected += [&](Module& gone) {
        log.push_back("disconnected 1");
        EXPECT_TRUE(gone.IsDisconnected()) << "marked before the callbacks";
    };
    module->OnDisconnected += [&](Module&) { log.push_back("disconnected 2"); };
    module->Disconnect();
    EXPECT_EQ((Log{"disconnected 1", "disconnected 2", "stop"}), log);
    EXPECT_EQ(2, module->RunState());
    EXPECT_TRUE(module->IsDisconnected());
}

// A plain stop is no disconnection: the mark stays clear.
TEST_F(ModuleObjectTest, StopLeavesTheModuleNotDisconnected)
{
    module->Stop();
    EXPECT_FALSE(module->IsDisconnected());
}

// Stop must wake a dispatcher that waits on an empty queue, and touch nothing else.
TEST_F(ModuleObjectTest, StopFromAnotherThreadQueuesOneTaskAndWaitsForNothing)
{
    // On a foreign thread the wake-up task goes into the queue, where it shows in both counters.
    // Nobody dispatches here, so a Stop that waited for its task would never let the join return.
    std::thread stopper([&] { module->Stop(); });
    stopper.join();
    EXPECT_EQ(2, module->RunState());
    EXPECT_EQ(1u, module->TaskQueueSize());
    EXPECT_EQ(1, module->TotalTaskCounter());
    EXPECT_TRUE(communication->Writes().empty());
}

TEST_F(ModuleObjectTest, StoppedModuleReturnsFromWaitInputEventsAtOnce)
{
    module->Start(false);
    module->Stop();
    const auto start = Clock::now();
    EXPECT_FALSE(module->WaitInputEvents(1000));
    // The bound is half of the 1000 ms asked for, which leaves a slow machine room and still tells
    // an immediate return from a full wait.
    EXPECT_LT(Clock::now() - start, 500ms);
}

// Here a time of 0 or less leaves the queued task alone, unlike DispatchTasks(0), which drains the
// queue. The task comes from another thread because one added here would be deferred and not show
// in the queue size.
TEST_F(ModuleObjectTest, WaitInputEventsWithoutTimeRunsNothing)
{
    std::thread poster([&] { module->AddTask([] { return 1; }, Clock::now()); });
    poster.join();
    for (const int milliseconds : {0, -5}) {
        EXPECT_FALSE(module->WaitInputEvents(milliseconds)) << milliseconds;
        EXPECT_EQ(1u, module->TaskQueueSize()) << milliseconds;
    }
}

// The result is false when the time simply ran out, with neither a blink due nor an idle function
// asking to return.
TEST_F(ModuleObjectTest, WithoutBlinkingWaitInputEventsDispatchesForTheWholeTime)
{
    const auto start = Clock::now();
    EXPECT_FALSE(module->WaitInputEvents(50));
    EXPECT_GE(Clock::now() - start, 50ms);
}

TEST_F(ModuleObjectTest, IdleFunctionAskingToReturnEndsTheWait)
{
    module->SetIdleFunction([](int) { return TaskQueueControl::Return; });
    EXPECT_TRUE(module->WaitInputEvents(1000));
}

// The wait must end when the blink is due, and processing must toggle the phase once per blink.
TEST_F(ModuleObjectTest, BlinkRhythmOf500MillisecondsEndsTheWaitAndTogglesOnce)
{
    auto updater = AddBlinkUpdater();
    const auto start = Clock::now();
    module->SetBlinkInterval(500);
    // The wait may last 2000 ms, but the blink is due after 500 and ends it with true. The upper
    // bound of 1900 rules out that the whole time was used.
    EXPECT_TRUE(module->WaitInputEvents(2000));
    const auto firstBlink = Clock::now();
    EXPECT_GE(firstBlink - start, 500ms);
    EXPECT_LT(firstBlink - start, 1900ms);

    module->ProcessInputEvents();
    EXPECT_TRUE(updater->IsAlternatePhase());
    // The next blink is about 500 ms away, so processing again right now must leave the phase as
    // it is.
    module->ProcessInputEvents();
    EXPECT_TRUE(updater->IsAlternatePhase());

    EXPECT_TRUE(module->WaitInputEvents(2000));
    // The time of the first blink was read only after the wait had returned, so the gap measured
    // from it can come out a little under 500 ms.
    EXPECT_GE(Clock::now() - firstBlink, 450ms);
    module->ProcessInputEvents();
    EXPECT_FALSE(updater->IsAlternatePhase());
}

// A short wait must not end the call before the blink is due: it keeps dispatching in rounds.
TEST_F(ModuleObjectTest, ShortWaitsKeepDispatchingUntilTheBlinkOf1000Milliseconds)
{
    AddBlinkUpdater();
    const auto start = Clock::now();
    module->SetBlinkInterval(1000);
    // About 950 ms remain to the blink after this sleep. The call below asks for 100 ms but has to
    // return true only once the full 1000 have passed.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(module->WaitInputEvents(100));
    EXPECT_GE(Clock::now() - start, 1000ms);
}

TEST_F(ModuleObjectTest, StoppingTheBlinkUpdaterKeepsBlinkingOff)
{
    auto updater = AddBlinkUpdater();
    // The value 0xFFFF is not taken as an interval of 65535 ms; it stops the updater, and the wait
    // ends by time with false.
    module->SetBlinkInterval(0xFFFF);
    EXPECT_FALSE(module->WaitInputEvents(30));
    module->ProcessInputEvents();
    EXPECT_FALSE(updater->IsAlternatePhase());
}

TEST_F(ModuleObjectTest, IntervalZeroSwitchesTheRhythmOff)
{
    auto updater = AddBlinkUpdater();
    // Starts a rhythm that the next line must cancel. The wait of 40 ms is longer than the 20 ms,
    // so a rhythm still running would show as true.
    module->SetBlinkInterval(20);
    module->SetBlinkInterval(0);
    EXPECT_FALSE(module->WaitInputEvents(40));
    module->ProcessInputEvents();
    EXPECT_FALSE(updater->IsAlternatePhase());
}

// Called from the dispatching thread, the interval's task runs inside the call and is not counted as queued.
TEST_F(ModuleObjectTest, SetBlinkIntervalOnTheDispatchingThreadRunsAtOnce)
{
    AddBlinkUpdater();
    module->SetBlinkInterval(10);
    EXPECT_EQ(0, module->TotalTaskCounter());
    // Sleeps past the 10 ms, so the blink is already due when the wait begins, and the call must
    // report it.
    std::this_thread::sleep_for(15ms);
    EXPECT_TRUE(module->WaitInputEvents(1000));
}

// A notification during a pass only marks it. The function is called when the last feature has
// written, and once even if several features reported a change.
TEST_F(ModuleObjectTest, WritePassCallsTheButtonsUpdatedFunctionOnceAfterAllFeatures)
{
    auto a = std::make_shared<RecordingFeature>(log, "a");
    auto b = std::make_shared<RecordingFeature>(log, "b");
    module->AddFeature(a);
    module->AddFeature(b);
    Tessolan::CommunicationProtocolTessolan protocol(*module, module->GetSharedCommunication(), {});
    std::vector<std::future<void>> futures;

    module->WriteModified(protocol, futures);
    EXPECT_EQ(0, buttonsUpdated);

    a->buttonChanged = true;
    b->buttonChanged = true;
    // Drops the entries of the first pass, so that the log shows the second pass alone.
    log.clear();
    module->WriteModified(protocol, futures);
    EXPECT_EQ((Log{"write a", "write b", "buttons updated"}), log);

    // The mark of one pass does not carry over into the next.
    a->buttonChanged = false;
    b->buttonChanged = false;
    module->WriteModified(protocol, futures);
    // Still the one call from the second pass: the third had no changed button.
    EXPECT_EQ(1, buttonsUpdated);
}

// Feature a reports a changed button before it throws. The pass ends there, so b is not written
// and the buttons function is not called for the half-finished pass.
TEST_F(ModuleObjectTest, FailingFeatureWriteEndsThePass)
{
    auto a = std::make_shared<RecordingFeature>(log, "a");
    auto b = std::make_shared<RecordingFeature>(log, "b");
    a->buttonChanged = true;
    a->fails = true;
    module->AddFeature(a);
    module->AddFeature(b);
    Tessolan::CommunicationProtocolTessolan protocol(*module, module->GetSharedCommunication(), {});
    std::vector<std::future<void>> futures;
    EXPECT_THROW(module->WriteModified(protocol, futures), std::runtime_error);
    EXPECT_EQ((Log{"write a"}), log);
    EXPECT_EQ(0, buttonsUpdated);
}

// Deferred futures run when they are waited for, in the waiting thread, so the log shows the order
// in which WaitPending reached them.
TEST_F(ModuleObjectTest, WaitPendingWaitsInOrderAndStopsAtTheFirstFailure)
{
    module->passFutures.push_back(std::async(std::launch::deferred, [&] { log.push_back("first"); }));
    // A future without a state, like those Start returns, must be skipped, since waiting on one is
    // not allowed.
    module->passFutures.emplace_back();
    module->passFutures.push_back(std::async(std::launch::deferred, [] { throw std::runtime_error("failed"); }));
    module->passFutures.push_back(std::async(std::launch::deferred, [&] { log.push_back("after"); }));
    EXPECT_THROW(module->WaitPending(), std::runtime_error);
    EXPECT_EQ((Log{"first"}), log);

    // The rest of the failed pass is gone: the next pass waits for its own future only, and
    // "after" does not appear in the log.
    module->passFutures.push_back(std::async(std::launch::deferred, [&] { log.push_back("second pass"); }));
    module->WaitPending();
    EXPECT_EQ((Log{"first", "second pass"}), log);
}

TEST_F(ModuleObjectTest, BaseModuleKeepsNoInputEventQueue)
{
    // The largest size and -1 stand for having no such queue, so they must not be read as counts.
    EXPECT_EQ(std::numeric_limits<std::size_t>::max(), module->InputEventQueueSize());
    EXPECT_EQ(-1, module->TotalInputEventCounter());
    std::vector<std::future<void>> futures;
    module->WriteModified(futures);
    EXPECT_TRUE(futures.empty());
}

TEST(ModuleTest, PerTypeCounts)
{
    const struct
    {
        ModuleType type;
        int keys;
        int icons;
        int iconKeyOffset;
    } cases[] = {
        {ModuleType::A_10Buttons, 15, 20, 5}, {ModuleType::G_10ButtonsV2, 15, 20, 5},
        {ModuleType::B_7Buttons, 12, 14, 5},  {ModuleType::C_TBar, 5, 20, 0},
        {ModuleType::D_Jog, 0, 0, 0},         {ModuleType::E_10Buttons, 10, 0, 0},
        {ModuleType::F_4Buttons, 10, 0, 0},
    };
    for (const auto& c : cases) {
        const char* name = ModuleTypeHelper::ToString(c.type);
        EXPECT_EQ(c.keys, Module::GetKeysCount(c.type)) << name;
        EXPECT_EQ(c.icons, Module::GetIconsCount(c.type)) << name;
        EXPECT_EQ(c.iconKeyOffset, Module::GetIconKeyOffset(c.type)) << name;
    }
}

TEST(ModuleTest, TypesOutsideTheTableThrow)
{
    // Wraps the three static functions in one type, so that the same loop can check that each of
    // them refuses both values.
    const std::function<int(ModuleType)> counts[] = {Module::GetKeysCount, Module::GetIconsCount,
                                                     Module::GetIconKeyOffset};
    for (const auto& count : counts) {
        for (const auto type : {static_cast<ModuleType>(7), ModuleType::None}) {
            try {
                count(type);
                ADD_FAILURE() << static_cast<int>(type);
            } catch (const DevireControllerException& e) {
                // A value outside the enumerators and None give the same text, as both go by the
                // name Unknown.
                EXPECT_STREQ("Invalid ModuleType Unknown", e.what());
            }
        }
    }
}

// A stopped module's dispatcher may be gone: nothing queued on it may wait for ever.
TEST_F(ModuleObjectTest, StopCompletesQueuedAndLaterForeignTasksWithTheNoDeviceResult)
{
    std::atomic<int> ran{0};
    std::future<int> queued;
    std::thread poster([&] { queued = module->AddTask([&] { return ++ran; }, Clock::now()); });
    poster.join();
    module->Stop();
    // A wait of zero only looks: Stop itself must have completed the queued task, as no thread
    // dispatches here.
    ASSERT_EQ(std::future_status::ready, queued.wait_for(0s));
    EXPECT_EQ(Communication::CommunicationError::NoDevice, queued.get());

    std::future<int> later;
    // Posted after the stop and from another thread, this task is completed at once with the same
    // result and is not queued for a dispatcher that may not come back.
    std::thread latePoster([&] { later = module->AddTask([&] { return ++ran; }, Clock::now()); });
    latePoster.join();
    ASSERT_EQ(std::future_status::ready, later.wait_for(0s));
    EXPECT_EQ(Communication::CommunicationError::NoDevice, later.get());
    // Neither function ran; the results came from the stop and not from the tasks.
    EXPECT_EQ(0, ran.load());

    // The dispatching thread's own work still runs when it waits for it.
    EXPECT_EQ(1, module->AddTask([&] { return ++ran; }, Clock::now()).get());
}

// From a thread that does not dispatch: refused on a stopped module, and
// otherwise bounded by the task wait when no thread dispatches.
TEST_F(ModuleObjectTest, SetBlinkIntervalFromAnotherThreadNeverWaitsForEver)
{
    AddBlinkUpdater();
    // Shortens the time SetBlinkInterval waits for a dispatcher, so that the first refusal comes
    // after 50 ms.
    module->SetTaskWait(50ms);
    const std::string name = module->GetName();
    // The message of the exception SetBlinkInterval throws on another thread.
    const auto refusal = [this] {
        // Stays empty if no exception comes, and the searches below then fail.
        std::string message;
        std::thread caller([&] {
            try {
                module->SetBlinkInterval(500);
            } catch (const DevireControllerException& e) {
                message = e.what();
            }
        });
        caller.join();
        return message;
    };
    // This thread is the dispatcher but is blocked in the join, so the interval's task is not run
    // and the call ends with the time limit in its message.
    const std::string undispatched = refusal();
    EXPECT_NE(std::string::npos,
              undispatched.find("SetBlinkInterval: no thread dispatched module " + name + " within 50 ms"))
        << undispatched;

    // From now on the refusal names the stop as its reason and no longer a missing dispatcher.
    module->Stop();
    const std::string stopped = refusal();
    EXPECT_NE(std::string::npos, stopped.find("SetBlinkInterval: module " + name + " is stopped")) << stopped;
}

// A transaction queued before Wait holds the communication until it has run.
TEST_F(ModuleObjectTest, QueuedTransactionKeepsTheCommunicationAfterWait)
{
    communication->OnRequest(0, 0, {{ScriptedCommunication::Acknowledgement(0, 0)}});
    const std::vector<uint8_t> request{0x00, 0x00, 0x03, 0x10, 0x20, 0x30};
    std::future<int> written;
    {
        // The protocol lives only in this block. When it ends, the references left are the
        // module's own and the one held by the queued transaction.
        Tessolan::CommunicationProtocolTessolan protocol(*module, module->GetSharedCommunication(), {});
        // Requested on another thread so that the transaction is queued; from this thread it would
        // be deferred instead.
        std::thread requester(
            [&] { written = protocol.TransmitCommand(request.data(), request.size(), nullptr, 20, 1); });
        requester.join();
    }
    // The module gives up its own reference here, but the queued transaction still needs the
    // device for its transfer.
    module->Wait();
    EXPECT_FALSE(communicationDestroyed);
    module->DispatchTasks(0);
    // The result is the length of the request, 6 bytes. Once the transaction has run, its
    // reference goes too, and the communication is destroyed.
    EXPECT_EQ(6, written.get());
    EXPECT_TRUE(communicationDestroyed);
}
