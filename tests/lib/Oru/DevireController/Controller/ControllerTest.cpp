// The controller: which modules it accepts and how it wraps, configures, announces, starts, writes, stops and removes them.
#include "Oru/DevireController/Controller/Controller.h"

#include "support/ExceptionText.h"
#include "support/FakeModuleInformation.h"
#include "support/RecordingLogger.h"
#include "support/ScriptedCommunication.h"

#include "Oru/DevireController/Communication/CommunicationError.h"
#include "Oru/DevireController/Communication/IBus.h"
#include "Oru/DevireController/Communication/PacketLogger.h"
#include "Oru/DevireController/Communication/PacketToStream.h"
#include "Oru/DevireController/Logger.h"
#include "Oru/DevireController/Fakes/FakeBus.h"
#include "Oru/DevireController/Fakes/ModuleInfoTessolanFactory.h"
#include "Oru/DevireController/Features/BlinkUpdaterFeature.h"
#include "Oru/DevireController/Features/HysteresisFeature.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/DevireController/Tessolan/ModuleInformationTessolan.h"
#include "Oru/DevireController/Tessolan/ModuleTessolan.h"
#include "Oru/Wy/Core/Exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Oru::DevireController;
using Oru::Testing::FakeModuleInformation;
using Oru::Testing::RecordingLogger;
using Oru::Testing::ScriptedCommunication;
using Oru::Wy::Core::Version;
using Level = oru::logging::ILogger::Level;

// Top, Left and Internal combine as flags, and the opposite side is written by leaving a flag out:
// Top without Left is top right, Left without Top is bottom left. Without Internal a position is
// external.
constexpr ModulePosition TopLeftExternal = ModulePosition::Top | ModulePosition::Left;
constexpr ModulePosition TopLeftInternal = TopLeftExternal | ModulePosition::Internal;
constexpr ModulePosition TopRightExternal = ModulePosition::Top;
constexpr ModulePosition BottomLeftExternal = ModulePosition::Left;
constexpr ModulePosition BottomLeftInternal = ModulePosition::Left | ModulePosition::Internal;
constexpr ModulePosition BottomRightInternal = ModulePosition::Internal;
constexpr ModulePosition BottomRightExternal = ModulePosition::BottomRightExternal;

// An information record in a chosen state, with a name for the log lines.
class StateInformation : public FakeModuleInformation
{
public:
    // Arrive passes nothing but a state, so the records it makes are A_10Buttons at top left by
    // these defaults.
    StateInformation(ModuleState state, ModuleType type = ModuleType::A_10Buttons,
                     ModulePosition position = TopLeftExternal)
        : FakeModuleInformation(type, position), _state(state)
    {
    }

    // The state is fixed at construction, so the controller reads the same answer whenever it asks
    // during an arrival.
    ModuleState GetState() const override { return _state; }
    // The log expectations depend on both names: the refusal line starts with the long one ("Probe
    // not ready, state = 4"), the error line with the short one ("PRB code -7").
    std::string GetName() const override { return "Probe"; }
    std::string GetShortName() const override { return "PRB"; }

private:
    ModuleState _state;
};

// A module that writes nothing and answers start and write passes with the
// futures a test hands it, recording what the controller asks of it.
class ProbeModule : public Module
{
public:
    // Each probe brings its own scripted connection and a record in the Available state, so a test
    // can pass it straight to Connect without an arrival on a bus.
    ProbeModule(ModuleType type, ModulePosition position, const ButtonsUpdatedCallback& onButtonsUpdated)
        : Module(std::make_unique<ScriptedCommunication>(),
                 std::make_shared<StateInformation>(ModuleState::Available, type, position), onButtonsUpdated,
                 nullptr)
    {
    }

    // The base class really starts, but the future it returns is dropped and the test's future is
    // handed out instead. The move empties startResult, so a later Start, or one where the test
    // set nothing, returns a future that is not valid().
    std::future<void> Start(bool notificationsOff) override
    {
        starts.push_back(notificationsOff);
        Module::Start(notificationsOff);
        return std::move(startResult);
    }
    // The base class is not called here, so no feature data goes out; the pass is counted and the
    // prepared futures are handed over.
    void WriteModified(std::vector<std::future<void>>& futures) override
    {
        ++writePasses;
        for (auto& future : writeResults)
            futures.push_back(std::move(future));
        // The moved-from futures would otherwise remain as invalid entries and be handed out again
        // in the next pass.
        writeResults.clear();
    }
    // Records the value and still forwards it, so the module behaves as usual while the test sees
    // how often the controller called.
    void SetBlinkInterval(uint16_t milliseconds) override
    {
        blinkIntervals.push_back(milliseconds);
        Module::SetBlinkInterval(milliseconds);
    }
    // Stop and Wait write into one list, so their relative order within a module can be checked
    // and not merely that both happened.
    void Stop() override
    {
        calls.push_back("Stop");
        Module::Stop();
    }
    void Wait() override
    {
        calls.push_back("Wait");
        Module::Wait();
    }

    // One entry per Start call, holding its notificationsOff argument: {false} means started once
    // with notifications on, an empty list means never started.
    std::vector<bool> starts;
    // Good for one Start, because a std::future can only be moved out once. Left unset, it stands
    // for a module whose start has nothing to wait for.
    std::future<void> startResult;
    int writePasses = 0;
    // Handed over in this order by the next write pass, which leaves the list empty.
    std::vector<std::future<void>> writeResults;
    std::vector<uint16_t> blinkIntervals;
    std::vector<std::string> calls;
};

// A hysteresis feature that the lever can switch off.
class SwitchableHysteresis : public Features::HysteresisFeature
{
public:
    // Clears the flag the base class keeps, without going through any of its other methods, so a
    // test can tell afterwards whether the controller switched the feature on again.
    void Disable() { _enabled.store(false); }
};

// A lever that remembers the filter it was last given.
class FilterRecordingLever : public Features::LeverFeature
{
public:
    // Replaces the base behaviour altogether: the pointer is kept for comparison and never
    // dereferenced here. Calls with null count too, so taking a filter away is visible in
    // filterCalls.
    void SetFilter(const IValueFilterProvider* filter) override
    {
        lastFilter = filter;
        ++filterCalls;
    }
    const IValueFilterProvider* lastFilter = nullptr;
    int filterCalls = 0;
};

// Tests compare the address of this filter; the value it returns plays no part in any expectation.
class ConstantFilter : public IValueFilterProvider
{
public:
    int GetFilteredValue(int) const override { return 42; }
};

// Runs when waited on: the order of waits is the order of `log`.
std::future<void> Deferred(std::vector<std::string>& log, std::string name, bool fail = false)
{
    // A deferred task runs on the thread that first waits on or gets its future, and not at all if
    // the future is dropped, so a name missing from the log proves nobody waited. The name is
    // logged before the throw, which makes failing tasks show up as well. The log is captured by
    // reference and must outlive the future.
    return std::async(std::launch::deferred, [&log, name, fail] {
        log.push_back(name);
        if (fail)
            throw std::runtime_error(name + " failed");
    });
}

// Holds one controller with a recording logger, and collects what it announces as connected and
// disconnected. The controller is not initialized here: each test does that itself, since some
// check the behaviour before it or install their own functions.
class ControllerTest : public ::testing::Test
{
protected:
    ControllerTest() : controller(&logger, false, nullptr, Version(1, 10, 0, 255), Version(2, 0, 11, 0))
    {
        // Both handlers keep a shared_ptr to the module, so an announced module stays alive until
        // its vector is cleared or the fixture goes.
        controller.Connected() += [this](const std::shared_ptr<Module>& module) { connected.push_back(module); };
        controller.Disconnected() +=
            [this](const std::shared_ptr<Module>& module) { disconnected.push_back(module); };
    }

    // Makes a module without connecting it, so that a test can set its futures or add features
    // before the controller configures it.
    std::shared_ptr<ProbeModule> Probe(ModuleType type = ModuleType::A_10Buttons,
                                       ModulePosition position = TopLeftExternal)
    {
        return std::make_shared<ProbeModule>(type, position, buttonsUpdated);
    }

    std::shared_ptr<ProbeModule> ConnectProbe(ModuleType type = ModuleType::A_10Buttons)
    {
        auto module = Probe(type);
        controller.Connect(module);
        return module;
    }

    // Arrival of a plain record over a scripted connection.
    bool Arrive(ModuleState state, std::unique_ptr<Communication::ICommunication>* left = nullptr)
    {
        // The pointer has a name here, rather than being a temporary in the call, so that it can
        // be inspected after OnArrival returns.
        std::unique_ptr<Communication::ICommunication> communication = std::make_unique<ScriptedCommunication>();
        // std::move is only a cast: the connection leaves this pointer when OnArrival really takes
        // it. After a refusal it still holds the connection, after an acceptance it is null.
        const bool accepted = controller.OnArrival(std::move(communication), std::make_shared<StateInformation>(state));
        if (left)
            *left = std::move(communication);
        return accepted;
    }

    std::vector<std::string> MessagesAt(Level level) const { return logger.MessagesAt(level); }

    // Members are destroyed in reverse order of declaration, so the controller goes first, while
    // the logger, the callback and the bus it was given still exist. Keep the controller last.
    RecordingLogger logger;
    ButtonsUpdatedCallback buttonsUpdated = &IController::IgnoreButtonsUpdated;
    Fakes::FakeBus bus;
    // Before the controller: its destruction disconnects into them.
    std::vector<std::shared_ptr<Module>> connected;
    std::vector<std::shared_ptr<Module>> disconnected;
    Controller controller;
};

TEST_F(ControllerTest, ConstructorPublishesItsLoggerAlsoWhenNull)
{
    // The fixture's controller has already run its constructor, so the process-wide holder has its
    // logger. The second controller replaces it with null rather than leaving the earlier one in
    // place.
    EXPECT_EQ(&logger, Logger::GetInstance());
    Controller silent(nullptr, false, nullptr, Version::Zero(), Version::Zero());
    EXPECT_EQ(nullptr, Logger::GetInstance());
    EXPECT_EQ(Version(1, 0, 0, 0), silent.GetVersion());
}

TEST_F(ControllerTest, InitializeLogsTheDefaultsItInstalls)
{
    controller.Initialize(bus);
    // The whole trace is compared, so an additional trace line during Initialize would fail here
    // as well as a changed text.
    const std::vector<std::string> expected = {
        "Controller::Initialize",
        "AcceptAuto = accept module in ready state\n  with firmware >= 1.a.0.ff\n  and hardware >=2.0.b.0",
    };
    EXPECT_EQ(expected, MessagesAt(Level::Trace));
}

TEST_F(ControllerTest, ProtectedInitializeWithEmptyFunctionsLogsEveryDefault)
{
    // The arguments after the bus are the filter, the decorator and the configure function. An
    // empty std::function selects the default for its place, and the log says so.
    controller.ProtectedInitialize(bus, {}, {}, {});
    const std::vector<std::string> trace = MessagesAt(Level::Trace);
    ASSERT_EQ(4u, trace.size());
    EXPECT_EQ("No communication logging.", trace[2]);
    EXPECT_EQ("Default module configuration", trace[3]);
}

TEST_F(ControllerTest, ArrivalBeforeInitializeMissesTheConfigureFunction)
{
    // The configure function is installed by Initialize or ProtectedInitialize. Until then an
    // arrival ends in a PreCondition exception naming the missing member, and no half-made module
    // is left in the list.
    EXPECT_EQ("PreCondition _configure",
              Oru::Testing::WhatOf<Oru::Wy::Core::Exception::PreCondition>([&] { Arrive(ModuleState::Available); }, "no exception"));
    EXPECT_EQ(0, controller.GetModuleCount());
}

struct StateCase
{
    // The state the arriving record reports, and whether the default filter lets it in.
    ModuleState state;
    bool accepted;
};

class DefaultFilterTest : public ControllerTest, public ::testing::WithParamInterface<StateCase>
{
};

TEST_P(DefaultFilterTest, AcceptsByStateOnly)
{
    controller.Initialize(bus);
    std::unique_ptr<Communication::ICommunication> left;
    EXPECT_EQ(GetParam().accepted, Arrive(GetParam().state, &left));
    EXPECT_EQ(GetParam().accepted ? 1 : 0, controller.GetModuleCount());
    // A refused module's connection stays with the caller, which closes it.
    EXPECT_EQ(!GetParam().accepted, left != nullptr);
    // Other debug lines may be logged during an arrival, so just the refusal lines are picked out
    // before comparing.
    std::vector<std::string> refusals;
    for (const std::string& message : MessagesAt(Level::Debug)) {
        if (message.find("not ready") != std::string::npos)
            refusals.push_back(message);
    }
    // Unknown is refused too, but silently; the boot loader is the one refusal that leaves a line,
    // with the state printed as a number.
    if (GetParam().state == ModuleState::BootLoader)
        EXPECT_EQ(std::vector<std::string>{"Probe not ready, state = 4"}, refusals);
    else
        EXPECT_TRUE(refusals.empty());
}

// Of these nine states two are refused, Unknown and BootLoader. LeavingBootLoader and Flashing
// already count as acceptable.
INSTANTIATE_TEST_SUITE_P(States, DefaultFilterTest,
                         ::testing::Values(StateCase{ModuleState::Unknown, false},
                                           StateCase{ModuleState::Recognized, true},
                                           StateCase{ModuleState::InUse, true},
                                           StateCase{ModuleState::Booting, true},
                                           StateCase{ModuleState::BootLoader, false},
                                           StateCase{ModuleState::LeavingBootLoader, true},
                                           StateCase{ModuleState::Testing, true},
                                           StateCase{ModuleState::Available, true},
                                           StateCase{ModuleState::Flashing, true}));

TEST_F(ControllerTest, RefusingFilterCreatesNoModuleAndDecoratesNothing)
{
    int decorations = 0;
    // The filter is asked first: with a refusal the decorator must not run, because the connection
    // still belongs to the caller and has to go back to it unwrapped.
    controller.ProtectedInitialize(
        bus, [](const ModuleInformation&) { return false; },
        [&](std::unique_ptr<Communication::ICommunication>&) { ++decorations; }, [](const auto&) {});
    EXPECT_FALSE(Arrive(ModuleState::Available));
    EXPECT_EQ(0, decorations);
    EXPECT_EQ(0, controller.GetModuleCount());
    EXPECT_TRUE(connected.empty());
}

TEST_F(ControllerTest, ArrivalDecoratesBeforeTheModuleIsMadeAndConfiguresIt)
{
    std::ostringstream trace;
    // A plain pointer for comparing identity later; the module owns the object by then.
    Communication::ICommunication* wrapper = nullptr;
    std::vector<std::shared_ptr<Module>> configured;
    controller.ProtectedInitialize(
        bus, {},
        [&](std::unique_ptr<Communication::ICommunication>& communication) {
            // The decorator gets the owning pointer by reference and replaces it. The right side
            // is built first, so the original connection already belongs to the wrapper when the
            // assignment happens and is not destroyed by it.
            communication = std::make_unique<Communication::PacketToStream>(
                &trace, std::move(communication), Communication::PacketLoggerFlags::None);
            wrapper = communication.get();
        },
        [&](const std::shared_ptr<Module>& module) { configured.push_back(module); });
    ASSERT_TRUE(Arrive(ModuleState::Available));
    ASSERT_EQ(1, controller.GetModuleCount());
    const std::shared_ptr<Module> module = controller.at(0);
    // The module holds the wrapper itself and not the bare connection, which shows that decoration
    // came before the module was constructed.
    EXPECT_EQ(wrapper, &module->GetCommunication());
    EXPECT_EQ(std::vector<std::shared_ptr<Module>>{module}, configured);
    EXPECT_EQ(std::vector<std::shared_ptr<Module>>{module}, connected);
    // Only the own configure function ran: no default feature set.
    EXPECT_FALSE(module->Has<Features::ILedsFeature>());
}

// The protocol's record selects the protocol module; any other record the plain one.
TEST_F(ControllerTest, ProtocolRecordMakesAProtocolModule)
{
    controller.Initialize(bus);
    // The factory's record is copied into a shared record, because OnArrival shares ownership of
    // the record with the module it makes.
    auto tessolan = std::make_shared<Tessolan::ModuleInformationTessolan>(
        *Fakes::ModuleInfoTessolanFactory::Create(ModuleType::B_7Buttons), 0x04D8, 0xF04F);
    // The default filter looks at the state, so it is set to one that is accepted.
    tessolan->SetState(ModuleState::Available);
    ASSERT_TRUE(controller.OnArrival(std::make_unique<ScriptedCommunication>(), tessolan));
    ASSERT_TRUE(Arrive(ModuleState::Available));
    // The cast is made on the raw pointer to ask for the dynamic type. The modules were listed in
    // order of arrival: the protocol record at 0, the plain one at 1.
    EXPECT_NE(nullptr, dynamic_cast<Tessolan::ModuleTessolan*>(controller.at(0).get()));
    EXPECT_EQ(nullptr, dynamic_cast<Tessolan::ModuleTessolan*>(controller.at(1).get()));
    EXPECT_TRUE(controller.at(1)->Has<Features::ILedsFeature>());
}

TEST_F(ControllerTest, FakeBusModulesArriveConfiguredAndOnlyTheFirstBlinks)
{
    controller.Initialize(bus);
    // The controller must have hooked itself to the bus before this call: the fake bus announces
    // its five modules while it initializes.
    ASSERT_EQ(0, bus.Initialize());
    ASSERT_EQ(5, controller.GetModuleCount());
    EXPECT_EQ(5u, connected.size());
    int updaters = 0;
    for (const std::shared_ptr<Module>& module : controller) {
        EXPECT_NE(nullptr, dynamic_cast<Tessolan::ModuleTessolan*>(module.get()));
        // Counted over the whole list, so that a second updater on any module is noticed; two
        // updaters would both drive the blinking.
        updaters += module->Has<Features::BlinkUpdaterFeature>() ? 1 : 0;
    }
    EXPECT_EQ(1, updaters);
    EXPECT_TRUE(controller.at(0)->Has<Features::BlinkUpdaterFeature>());
}

TEST_F(ControllerTest, FakeBusModuleWithoutTypeIsRefused)
{
    controller.Initialize(bus);
    // The fake bus answers with a handle for an accepted module and with null for a refused one.
    EXPECT_EQ(nullptr, bus.Arrival(ModuleType::None));
    EXPECT_EQ(0, controller.GetModuleCount());
}

TEST_F(ControllerTest, BlinkUpdaterGoesToTheModuleThatIsAloneInTheList)
{
    controller.Initialize(bus);
    auto first = ConnectProbe();
    auto second = ConnectProbe();
    // Whether a module gets the updater is settled when it connects: the first one found no others
    // listed, the second one did.
    EXPECT_TRUE(first->Has<Features::BlinkUpdaterFeature>());
    EXPECT_FALSE(second->Has<Features::BlinkUpdaterFeature>());
    // 1000 is the interval in force when none has been set. It is passed on exactly once, and only
    // to the module with the updater.
    EXPECT_EQ(std::vector<uint16_t>{1000}, first->blinkIntervals);
    EXPECT_TRUE(second->blinkIntervals.empty());

    // With both modules gone the list is empty again, so the next module to connect is treated
    // like the first and gets an updater of its own.
    controller.Remove(first);
    controller.Remove(second);
    auto third = ConnectProbe();
    EXPECT_TRUE(third->Has<Features::BlinkUpdaterFeature>());
}

TEST_F(ControllerTest, ConnectingAListedModuleAgainRunsEverythingButTheListing)
{
    int configured = 0;
    controller.ProtectedInitialize(bus, {}, {}, [&](const std::shared_ptr<Module>&) { ++configured; });
    auto module = Probe();
    auto other = Probe();
    // A second module is listed first, so the expected count of 2 separates "listed once each"
    // from a duplicate entry, which would give 3.
    controller.Connect(other);
    controller.Connect(module);
    // The repeated call adds no list entry, but configures and announces again: three Connect
    // calls give three configurations and three announcements for two modules.
    controller.Connect(module);
    EXPECT_EQ(2, controller.GetModuleCount());
    EXPECT_EQ(3, configured);
    EXPECT_EQ(3u, connected.size());
    // The error hook was added twice: one -4 disconnects twice.
    module->OnError(*module, -4);
    EXPECT_EQ(2u, disconnected.size());
}

TEST_F(ControllerTest, DefaultConfigureAddsTheFeatureSetOnce)
{
    // Null is answered with false instead of an exception.
    EXPECT_FALSE(controller.DefaultConfigure(nullptr));
    auto module = Probe(ModuleType::C_TBar);
    // DefaultConfigure works here without Initialize having been called: it needs the module and
    // not the bus.
    EXPECT_TRUE(controller.DefaultConfigure(module));
    ASSERT_TRUE(module->Has<Features::LeverFeature>());
    const Features::LeverFeature* lever = &module->Get<Features::LeverFeature>();
    // The second call also returns true but must leave the existing features alone. An unchanged
    // address shows that the lever was not replaced, so references others hold to it stay usable.
    EXPECT_TRUE(controller.DefaultConfigure(module));
    EXPECT_EQ(lever, &module->Get<Features::LeverFeature>());
}

TEST_F(ControllerTest, DeviceGoneDisconnectsAndTheRemovalDisconnectsAgain)
{
    controller.Initialize(bus);
    // The handle identifies the device to the bus; the removal below uses it to find the same
    // module again.
    int* handle = bus.Arrival(ModuleType::B_7Buttons);
    ASSERT_NE(nullptr, handle);
    const std::shared_ptr<Module> module = controller.at(0);

    // An error of -4 announces the disconnect but does not take the module off the list. That is
    // left to the bus's removal, which announces it again, so a disconnect handler has to cope
    // with two calls for one module.
    module->OnError(*module, -4);
    EXPECT_EQ(std::vector<std::shared_ptr<Module>>{module}, disconnected);
    EXPECT_EQ(1, controller.GetModuleCount());

    bus.Removal(handle);
    EXPECT_EQ(2u, disconnected.size());
    EXPECT_EQ(0, controller.GetModuleCount());
}

TEST_F(ControllerTest, OtherErrorIsLoggedAndTheModuleStays)
{
    controller.Initialize(bus);
    auto module = ConnectProbe();
    // An error other than the device being gone is reported and nothing more: no announcement, no
    // removal. The line is built from the module's short name and the code.
    module->OnError(*module, -7);
    EXPECT_TRUE(disconnected.empty());
    EXPECT_EQ(1, controller.GetModuleCount());
    EXPECT_EQ(std::vector<std::string>{"PRB code -7"}, MessagesAt(Level::Error));
}

// The module owns its error hook: a strong handle there would never let it go.
TEST_F(ControllerTest, ErrorHookDoesNotKeepTheModuleAlive)
{
    controller.Initialize(bus);
    auto module = Probe();
    // A weak handle observes the module without prolonging its life.
    const std::weak_ptr<Module> weak = module;
    controller.Connect(module);
    controller.Remove(module);
    // The fixture's vectors hold strong handles from the connect and disconnect announcements.
    // They and the local handle must go first, so that an unexpired weak handle can only mean
    // somebody else still owns the module.
    connected.clear();
    disconnected.clear();
    module.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(ControllerTest, RemovalOfAnUnknownDeviceChangesNothing)
{
    controller.Initialize(bus);
    controller.Connect(Probe());
    // The address of a local variable serves as a handle that no listed module can have.
    int unknown = 0;
    controller.OnRemoval(&unknown);
    // Removing end() is allowed and does nothing, so a caller may pass on the result of a failed
    // search without checking it.
    controller.Remove(controller.end());
    EXPECT_EQ(1, controller.GetModuleCount());
    EXPECT_TRUE(disconnected.empty());
}

TEST_F(ControllerTest, RemovalKeepsTheOrderOfTheOthers)
{
    controller.Initialize(bus);
    auto a = Probe();
    auto b = Probe();
    auto c = Probe();
    for (const auto& module : {a, b, c})
        controller.Connect(module);
    // Removes the middle one of three. The others move up without changing places: a stays at 0
    // and c goes from 2 to 1.
    controller.Remove(std::next(controller.begin()));
    ASSERT_EQ(2, controller.GetModuleCount());
    EXPECT_EQ(a, controller.at(0));
    EXPECT_EQ(c, controller.at(1));
    EXPECT_EQ(std::vector<std::shared_ptr<Module>>{b}, disconnected);
}

TEST_F(ControllerTest, AtOutsideTheListIsOutOfRange)
{
    controller.Initialize(bus);
    controller.Connect(Probe());
    EXPECT_NO_THROW(controller.at(0));
    // The count is the first index past the list: with one module, at(0) works and at(1) throws. A
    // negative index throws too rather than reading before the list.
    EXPECT_THROW(controller.at(controller.GetModuleCount()), std::out_of_range);
    EXPECT_THROW(controller.at(-1), std::out_of_range);
}

// A module that leaves during a walk must not invalidate the walk.
TEST_F(ControllerTest, WalkSeesTheListAsItWasWhenItBegan)
{
    controller.Initialize(bus);
    auto a = ConnectProbe();
    auto b = ConnectProbe();
    std::vector<std::shared_ptr<Module>> seen;
    // The range-for takes begin() and end() once, before its first pass, and both must refer to
    // the list as it was then. Here {a, b} becomes {b, new} in the first pass; in the second a is
    // already gone and another is added, giving three modules, while the walk still visits just a
    // and b.
    for (const std::shared_ptr<Module>& module : controller) {
        seen.push_back(module);
        controller.Remove(a);
        controller.Connect(Probe());
    }
    EXPECT_EQ((std::vector<std::shared_ptr<Module>>{a, b}), seen);
    EXPECT_EQ(3, controller.GetModuleCount());
}

// One search: what to ask for and which of the three connected modules should come back.
struct FindCase
{
    // Becomes part of the test's name, for which GoogleTest accepts letters and digits, so keep
    // spaces and punctuation out.
    const char* name;
    ModuleType type;
    ModulePosition position;
    int expected; // index into the connected modules, -1 for none
};

class FindModuleTest : public ControllerTest, public ::testing::WithParamInterface<FindCase>
{
};

TEST_P(FindModuleTest, MatchesTypeAndTheTopAndLeftBits)
{
    controller.Initialize(bus);
    // The order matters: FindCase::expected is an index into this list, and a search that several
    // modules satisfy returns the one connected first.
    const std::vector<std::shared_ptr<ProbeModule>> modules = {
        Probe(ModuleType::A_10Buttons, TopLeftExternal),
        Probe(ModuleType::B_7Buttons, BottomRightInternal),
        Probe(ModuleType::A_10Buttons, BottomLeftInternal),
    };
    for (const auto& module : modules)
        controller.Connect(module);
    // All and Any act as wildcards for their argument; otherwise type and position must both
    // match.
    const std::shared_ptr<Module> found = controller.FindModule(GetParam().type, GetParam().position);
    if (GetParam().expected < 0)
        EXPECT_EQ(nullptr, found);
    else
        EXPECT_EQ(modules[static_cast<std::size_t>(GetParam().expected)], found);
}

// Worked example for TypeAndPosition: A_10Buttons at bottom left skips module 0, whose Top bit
// differs, and finds module 2 although that one is internal. In NoSuchPosition the type exists, at
// module 1, but its Top bit is clear where the search asks for it, so the result is null.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindModuleTest,
    ::testing::Values(FindCase{"AnyAny", ModuleType::All, ModulePosition::Any, 0},
                      FindCase{"TypeOnly", ModuleType::B_7Buttons, ModulePosition::Any, 1},
                      FindCase{"PositionOnly", ModuleType::All, BottomLeftInternal, 2},
                      FindCase{"InternalBitIgnored", ModuleType::B_7Buttons, BottomRightExternal, 1},
                      FindCase{"InternalBitIgnoredToo", ModuleType::A_10Buttons, TopLeftInternal, 0},
                      FindCase{"TypeAndPosition", ModuleType::A_10Buttons, BottomLeftExternal, 2},
                      FindCase{"NoSuchType", ModuleType::D_Jog, ModulePosition::Any, -1},
                      FindCase{"NoSuchPosition", ModuleType::B_7Buttons, TopRightExternal, -1}),
    [](const ::testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST_F(ControllerTest, StartAsksEveryModuleThenRethrowsTheFirstFailure)
{
    controller.Initialize(bus);
    std::vector<std::string> waits;
    auto a = Probe();
    auto b = Probe();
    auto c = Probe();
    auto plain = Probe();
    // Two of the starts fail, to show which failure is reported. The fourth module, plain, returns
    // an invalid future, which has to be passed over because waiting on one is undefined.
    a->startResult = Deferred(waits, "a");
    b->startResult = Deferred(waits, "b", true);
    c->startResult = Deferred(waits, "c", true);
    for (const auto& module : {a, b, c, plain})
        controller.Connect(module);

    // The failure of b reaches the caller, the later one of c does not. Both were still waited on,
    // as the log below shows.
    EXPECT_EQ("b failed", Oru::Testing::WhatOf<std::runtime_error>([&] { controller.Start(); }, "no exception"));
    // Every module's start finishes, also after a failure: a start is done
    // while it is waited on.
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), waits);
    for (const auto& module : {a, b, c, plain})
        EXPECT_EQ(std::vector<bool>{false}, module->starts);
}

TEST_F(ControllerTest, WriteModifiedWaitsInOrderAndDropsTheRestAfterAFailure)
{
    controller.Initialize(bus);
    std::vector<std::string> waits;
    auto a = Probe();
    auto b = Probe();
    // The first module gives a success, an invalid future that must be skipped, and a failure; the
    // second module's task comes after that failure.
    a->writeResults.push_back(Deferred(waits, "a1"));
    a->writeResults.push_back(std::future<void>());
    a->writeResults.push_back(Deferred(waits, "a2", true));
    b->writeResults.push_back(Deferred(waits, "b1"));
    controller.Connect(a);
    controller.Connect(b);

    // Both modules are asked to write before the first future is waited on, so b has had its pass
    // although a failed. Its task b1 was dropped without a wait and, being deferred, never ran.
    // Start differs: it waits for all.
    EXPECT_EQ("a2 failed", Oru::Testing::WhatOf<std::runtime_error>([&] { controller.WriteModified(); }, "no exception"));
    EXPECT_EQ(1, a->writePasses);
    EXPECT_EQ(1, b->writePasses);
    EXPECT_EQ((std::vector<std::string>{"a1", "a2"}), waits);

    // The failed pass leaves nothing behind: the next one does not report the old error again.
    EXPECT_NO_THROW(controller.WriteModified());
    EXPECT_EQ(2, b->writePasses);
}

TEST_F(ControllerTest, ClearStateDarkensLedsEmptiesIconsAndWrites)
{
    controller.Initialize(bus);
    // With no module listed there is nothing to clear, and that is not an error.
    EXPECT_NO_THROW(controller.ClearState());

    auto module = Probe(ModuleType::B_7Buttons);
    controller.Connect(module);
    // The default configuration added these features during Connect, so they can be fetched only
    // after it.
    auto& leds = module->Get<Features::ILedsFeature>();
    auto& oled = module->Get<Features::OledFeature>();
    // Colours and icons are first given values other than the cleared ones; without that the
    // checks below could pass with ClearState doing nothing.
    leds.SetAll(Features::SystemColor::Red);
    for (uint16_t slot = 0; slot < oled.GetSlotCount(); ++slot)
        oled.SetIcon(slot, 7, 8);

    controller.ClearState();
    for (int i = 0; i < leds.GetCount(); ++i)
        EXPECT_TRUE(leds.Is(i, Features::SystemColor::Black)) << i;
    for (uint16_t slot = 0; slot < oled.GetSlotCount(); ++slot) {
        EXPECT_EQ(0, oled.GetIcon(slot)) << slot;
        EXPECT_EQ(0, oled.GetAlternateIcon(slot)) << slot;
    }
    // Exactly one write pass: setting LEDs and icons asks for none, and ClearState does a single
    // one after its changes.
    EXPECT_EQ(1, module->writePasses);
}

TEST_F(ControllerTest, SetBlinkIntervalReachesOnlyTheBlinkingModule)
{
    controller.Initialize(bus);
    auto first = ConnectProbe();
    auto second = ConnectProbe();
    // Forgets the interval that was passed on while connecting, so that just the calls below are
    // counted.
    first->blinkIntervals.clear();

    // 1000 is already in force, so nothing is sent. The first 500 is a change and goes out, the
    // second is not, which leaves a single entry.
    controller.SetBlinkInterval(1000);
    EXPECT_TRUE(first->blinkIntervals.empty());
    controller.SetBlinkInterval(500);
    controller.SetBlinkInterval(500);
    EXPECT_EQ(std::vector<uint16_t>{500}, first->blinkIntervals);
    EXPECT_TRUE(second->blinkIntervals.empty());
}

TEST_F(ControllerTest, BlinkIntervalSetEarlyReachesTheFirstModule)
{
    // No module exists yet, so the controller has to remember the value. The first module then
    // gets 250 in place of the usual 1000, and not both in turn.
    controller.SetBlinkInterval(250);
    controller.Initialize(bus);
    auto module = Probe();
    controller.Connect(module);
    EXPECT_EQ(std::vector<uint16_t>{250}, module->blinkIntervals);
}

TEST_F(ControllerTest, LeverFilterReachesListedLeversAndLaterModules)
{
    // Adds a recording lever and returns it still typed as such, so the test can read what it was
    // given.
    auto recordingLever = [](Module& module) {
        auto lever = std::make_shared<FilterRecordingLever>();
        module.AddFeature(lever);
        return lever;
    };
    controller.Initialize(bus);
    auto module = Probe(ModuleType::C_TBar);
    // The lever has to be there before Connect: the default configuration leaves an existing lever
    // in place, and the controller's filter then goes to this one.
    const auto lever = recordingLever(*module);
    controller.Connect(module);

    // The lever is given a bare pointer, while the controller is given shared ownership. This
    // local handle keeps the filter alive for the comparisons.
    const auto filter = std::make_shared<ConstantFilter>();
    controller.SetLeverFilter(filter);
    EXPECT_EQ(filter.get(), lever->lastFilter);
    // Null takes the filter away again and is passed on like any other value. The total of two
    // calls also shows that connecting without a filter set made none.
    controller.SetLeverFilter(nullptr);
    EXPECT_EQ(nullptr, lever->lastFilter);
    EXPECT_EQ(2, lever->filterCalls);

    // A dial filter leaves the lever alone.
    controller.SetDialFilter(filter);
    EXPECT_EQ(2, lever->filterCalls);
}

TEST_F(ControllerTest, InputOnOneModuleEnablesTheOthersDisabledHysteresis)
{
    controller.Initialize(bus);
    auto lever = Probe();
    auto other = Probe();
    auto leverHysteresis = std::make_shared<SwitchableHysteresis>();
    auto otherHysteresis = std::make_shared<SwitchableHysteresis>();
    lever->AddFeature(leverHysteresis);
    other->AddFeature(otherHysteresis);
    controller.Connect(lever);
    controller.Connect(other);
    // Switched off after Connect, so that nothing done while configuring can be mistaken for the
    // effect of the input.
    leverHysteresis->Disable();
    otherHysteresis->Disable();

    // Raises the input event as the module would, naming itself as the source. The source is left
    // out: its own hysteresis stays off while it is being operated, and the other module's comes
    // back on.
    lever->OnInputChanged(*lever);
    EXPECT_FALSE(leverHysteresis->IsEnabled());
    EXPECT_TRUE(otherHysteresis->IsEnabled());

    // The controller's own call makes no exception for any module, so the source is switched on as
    // well.
    controller.EnableHysteresis();
    EXPECT_TRUE(leverHysteresis->IsEnabled());
}

TEST_F(ControllerTest, StopStopsEveryModuleBeforeWaitingAndKeepsThemListed)
{
    controller.Initialize(bus);
    auto a = ConnectProbe();
    auto b = ConnectProbe();
    // Each module is told to stop and then waited for, once each. Unlike Finalize, this announces
    // no disconnect and keeps the list, so the modules can still be reached.
    controller.Stop();
    EXPECT_EQ((std::vector<std::string>{"Stop", "Wait"}), a->calls);
    EXPECT_EQ((std::vector<std::string>{"Stop", "Wait"}), b->calls);
    EXPECT_FALSE(a->HasDevice(nullptr));
    EXPECT_EQ(2, controller.GetModuleCount());
    EXPECT_TRUE(disconnected.empty());
}

TEST_F(ControllerTest, FinalizeDisconnectsEveryModuleAndEmptiesTheList)
{
    controller.Initialize(bus);
    auto a = ConnectProbe();
    auto b = ConnectProbe();
    controller.Finalize();
    EXPECT_EQ(0, controller.GetModuleCount());
    // The modules are announced in the order in which they were listed.
    EXPECT_EQ((std::vector<std::shared_ptr<Module>>{a, b}), disconnected);
    // A second call finds an empty list and announces nobody again.
    controller.Finalize();
    EXPECT_EQ(2u, disconnected.size());
}

struct DecoratorCase
{
    const char* name;
    // A plain function pointer suffices because these IController functions are static; they know
    // no controller and hence no logger of one.
    void (*decorate)(std::unique_ptr<Communication::ICommunication>&);
    uint32_t flags;
};

class DecoratorTest : public ::testing::TestWithParam<DecoratorCase>
{
};

TEST_P(DecoratorTest, WrapsInAStandardOutputTraceWithItsFlags)
{
    auto scripted = std::make_unique<ScriptedCommunication>();
    // Read before the move, after which this pointer is null.
    void* handle = scripted->GetHandle();
    std::unique_ptr<Communication::ICommunication> communication = std::move(scripted);
    GetParam().decorate(communication);
    auto* trace = dynamic_cast<Communication::PacketToStream*>(communication.get());
    ASSERT_NE(nullptr, trace);
    // The static functions must give the stream variant itself and not the one that writes to a
    // logger, which the controller's own method gives further down.
    EXPECT_EQ(nullptr, dynamic_cast<Communication::PacketLogger*>(trace));
    EXPECT_EQ(GetParam().flags, static_cast<uint32_t>(trace->GetFlags()));
    // The wrapper passes the wrapped connection's handle through. A removal is matched by handle,
    // so a decorated module can still be found.
    EXPECT_EQ(handle, trace->GetHandle());
}

// Size and Protocol ask for the same flags. Data is Size with 0x10 added (0x923 + 0x10 = 0x933),
// and 0x800, the single flag of Errors, is contained in each of the other values.
INSTANTIATE_TEST_SUITE_P(Flags, DecoratorTest,
                         ::testing::Values(DecoratorCase{"Size", &IController::LogPacketSize, 0x923},
                                           DecoratorCase{"Data", &IController::LogPacketData, 0x933},
                                           DecoratorCase{"Protocol", &IController::LogPacketProtocol, 0x923},
                                           DecoratorCase{"Errors", &IController::LogPacketErrors, 0x800},
                                           DecoratorCase{"Command", &IController::LogCommandPacket, 0x817},
                                           DecoratorCase{"Result", &IController::LogResultPacket, 0x81B},
                                           DecoratorCase{"Notification", &IController::LogNotificationPacket,
                                                         0x913}),
                         [](const ::testing::TestParamInfo<DecoratorCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ControllerTest, OwnPacketSizeTracesToTheControllersLoggerAtTrace)
{
    std::unique_ptr<Communication::ICommunication> communication = std::make_unique<ScriptedCommunication>();
    // Called on the controller object, this wraps the connection in a trace to the controller's
    // logger; the static function of the same name traces to standard output with the same flags.
    controller.LogPacketSize(communication);
    auto* trace = dynamic_cast<Communication::PacketLogger*>(communication.get());
    ASSERT_NE(nullptr, trace);
    EXPECT_EQ(0x923u, static_cast<uint32_t>(trace->GetFlags()));
    const uint8_t request[] = {0x04, 0x00, 0x00};
    // Written through the wrapper: the count of 3 comes back to the caller as without it, and the
    // traffic leaves at least one trace line.
    ASSERT_EQ(3, communication->Write(request, sizeof(request), 1));
    EXPECT_FALSE(MessagesAt(Level::Trace).empty());
}

} // namespace

// The program's and the web server's walks must never see a module whose
// features are still being added on the bus's thread.
TEST_F(ControllerTest, ArrivingModuleIsListedOnlyOnceConfigured)
{
    // Holds the list's length as seen from inside each configuration. The expected {0, 1} means
    // the arriving module was not yet counted; listing it before configuring would give {1, 2}.
    std::vector<int> countsWhileConfiguring;
    controller.ProtectedInitialize(bus, {}, {}, [this, &countsWhileConfiguring](const std::shared_ptr<Module>& m) {
        countsWhileConfiguring.push_back(controller.GetModuleCount());
        // An own configure function replaces the default one, so it has to call it when the usual
        // features are wanted too.
        controller.DefaultConfigure(m);
    });
    ASSERT_NE(nullptr, bus.Arrival(ModuleType::A_10Buttons));
    ASSERT_NE(nullptr, bus.Arrival(ModuleType::B_7Buttons));
    EXPECT_EQ((std::vector<int>{0, 1}), countsWhileConfiguring);
    ASSERT_EQ(2, controller.GetModuleCount());
    EXPECT_TRUE(controller.at(0)->Has<Features::BlinkUpdaterFeature>());
    EXPECT_FALSE(controller.at(1)->Has<Features::BlinkUpdaterFeature>());
}

// A type outside the feature table throws while it is configured: it must
// neither stay listed nor be announced.
TEST_F(ControllerTest, ModuleWhoseConfigurationThrowsIsNeverListed)
{
    controller.Initialize(bus);
    // No enumerator has this value; the cast lets a module carry a type the feature table does not
    // know.
    auto module = Probe(static_cast<ModuleType>(99));
    // The exception travels out of Connect to the caller. Nothing of the attempt stays behind: no
    // list entry, no announcement and no updater.
    EXPECT_THROW(controller.Connect(module), DevireControllerException);
    EXPECT_EQ(0, controller.GetModuleCount());
    EXPECT_TRUE(connected.empty());
    EXPECT_FALSE(module->Has<Features::BlinkUpdaterFeature>());
}

namespace {

// Keeps the hooks a controller hands it, so that a test can call them later.
class HookKeepingBus : public Communication::IBus
{
public:
    void SetCallback(ArrivalFunction a, RemovalFunction r) override
    {
        arrival = std::move(a);
        removal = std::move(r);
    }
    // Reports success but announces no module, so arrivals and removals happen only when a test
    // calls the kept hooks.
    int Initialize() override { return 0; }
    void Enumerate(bool) override {}
    void Finalize() override {}

    ArrivalFunction arrival;
    RemovalFunction removal;
};

} // namespace

// A bus that outlives its controller must find the hooks inert, and the
// process-wide holder must not keep the gone controller's logger.
TEST_F(ControllerTest, DestroyedControllerUnhooksTheBusAndClearsItsLogger)
{
    // The bus and the logger are declared ahead of the controller because it is given references
    // to both and must go before them.
    HookKeepingBus keeping;
    RecordingLogger own;
    auto gone = std::make_unique<Controller>(&own, false, nullptr, Version::Zero(), Version::Zero());
    gone->Initialize(keeping);
    // Calling an empty std::function throws, so the hook must be known to be set before it is
    // called below.
    ASSERT_TRUE(keeping.arrival);
    EXPECT_EQ(&own, Logger::GetInstance());
    gone.reset();
    // The holder is emptied and does not fall back to the logger of the fixture's controller,
    // although that one is still alive.
    EXPECT_EQ(nullptr, Logger::GetInstance());
    // The hook is still callable after its controller has gone. It answers with a refusal, so the
    // bus keeps the connection and closes it as usual.
    EXPECT_FALSE(keeping.arrival(std::make_unique<ScriptedCommunication>(),
                                 std::make_shared<StateInformation>(ModuleState::Available)));
    // There is nothing to compare here: the check is that the call returns without touching the
    // destroyed controller.
    keeping.removal(nullptr);

    // A controller made later keeps its logger when an earlier one goes.
    auto earlier = std::make_unique<Controller>(&own, false, nullptr, Version::Zero(), Version::Zero());
    Controller later(&logger, false, nullptr, Version::Zero(), Version::Zero());
    // The holder now has the later controller's logger, so the earlier destructor must leave it
    // alone. It may clear the holder only while its own logger is in it.
    earlier.reset();
    EXPECT_EQ(&logger, Logger::GetInstance());
}

// Two modules lose their device at once, each on its own dispatching
// thread, and the program's disconnect handler stops the controller there:
// neither stop may wait for the other's dispatch.
TEST_F(ControllerTest, DisconnectHandlersStoppingTheControllerOnTwoDispatchersDoNotDeadlock)
{
    // Before the controller: its destruction disconnects into the handler.
    std::atomic<int> stops{0};
    // A controller of its own: the fixture's records are not meant for two threads.
    Controller stopping(nullptr, false, nullptr, Version::Zero(), Version::Zero());
    stopping.Initialize(bus);
    // Makes ordinary modules instead of probes: a probe notes its calls in plain vectors, and here
    // both threads call Stop on both modules.
    const auto plain = [this, &stopping] {
        auto module = Module::Create(std::make_unique<ScriptedCommunication>(),
                                     std::make_shared<StateInformation>(ModuleState::Available), buttonsUpdated,
                                     nullptr);
        stopping.Connect(module);
        return module;
    };
    auto a = plain();
    auto b = plain();
    // Runs on whichever thread reported the lost device, in the middle of that module's dispatch,
    // and stops both modules from there.
    stopping.Disconnected() += [&stopping, &stops](const std::shared_ptr<Module>&) {
        stopping.Stop();
        ++stops;
    };
    // Counts the dispatches that have reached their idle function, so that each can hold until the
    // other is there too.
    std::atomic<int> inside{0};
    for (const auto& module : {a, b}) {
        // The module stores the idle function, so capturing a shared_ptr in it would make the
        // module own itself. The raw pointer is valid while a and b are held below.
        Module* const raw = module.get();
        module->SetIdleFunction([raw, &inside](int) {
            ++inside;
            // Both dispatches are in progress before either device goes.
            while (inside.load() < 2)
                std::this_thread::yield();
            raw->OnError(*raw, Communication::CommunicationError::NoDevice);
            return TaskQueueControl::Return;
        });
    }
    // Runs on a separate thread so that the test itself stays free to watch the time. Both inner
    // threads are joined, since destroying a joinable std::thread ends the program.
    auto run = std::async(std::launch::async, [&] {
        std::thread first([&] { a->WaitInputEvents(1000); });
        std::thread second([&] { b->WaitInputEvents(1000); });
        first.join();
        second.join();
    });
    // An ordinary failed expectation would not help here: the future of std::async waits for its
    // task when destroyed, so leaving the test with the threads stuck would hang for good.
    // Aborting ends the run with a message.
    if (run.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        std::fprintf(stderr, "the two disconnect handlers deadlocked\n");
        std::abort();
    }
    // One announcement per lost device, and both handlers came back from Stop.
    EXPECT_EQ(2, stops.load());
}

// A module that arrives while the controller is started is not started on the
// arrival's thread but by the next write pass, once, in the current mode; a
// failed start is logged and the pass goes on; after Stop arrivals stay unstarted.
TEST_F(ControllerTest, ModuleArrivingWhileStartedIsStartedByTheNextWritePass)
{
    controller.Initialize(bus);
    auto first = ConnectProbe();
    // From here on the controller counts as started; modules connected later are marked for
    // starting by a write pass.
    controller.Start();
    std::vector<std::string> waits;
    auto late = Probe(ModuleType::B_7Buttons);
    late->startResult = Deferred(waits, "late");
    auto failing = Probe(ModuleType::C_TBar);
    // This start fails, and it comes after the good one, so the log of waits shows that both were
    // carried through.
    failing->startResult = Deferred(waits, "failing", true);
    controller.Connect(late);
    controller.Connect(failing);
    EXPECT_TRUE(late->starts.empty()) << "started on the arrival's thread";

    // Start hands a failed start to its caller, but a write pass logs it and carries on. Both late
    // modules are started and waited for in order of arrival, and the write itself still takes
    // place in the same pass.
    EXPECT_NO_THROW(controller.WriteModified());
    EXPECT_EQ(std::vector<bool>{false}, late->starts);
    EXPECT_EQ(std::vector<bool>{false}, failing->starts);
    EXPECT_EQ((std::vector<std::string>{"late", "failing"}), waits);
    EXPECT_EQ(1, late->writePasses);
    ASSERT_EQ(1u, MessagesAt(Level::Error).size());
    // The line carries the text of the exception after the controller's own words; the search
    // leaves the beginning of the line open.
    EXPECT_NE(std::string::npos, MessagesAt(Level::Error)[0].find("did not start: failing failed"));

    // Nothing is left to start for late, so its record stays at one entry, and first keeps the
    // single start it got from Start.
    controller.WriteModified();
    EXPECT_EQ(std::vector<bool>{false}, late->starts);
    EXPECT_EQ(std::vector<bool>{false}, first->starts);

    // Stop ends the started state, so a module connected afterwards is listed but not started,
    // even when a write pass follows.
    controller.Stop();
    auto afterStop = Probe(ModuleType::D_Jog);
    controller.Connect(afterStop);
    controller.WriteModified();
    EXPECT_TRUE(afterStop->starts.empty());
}
