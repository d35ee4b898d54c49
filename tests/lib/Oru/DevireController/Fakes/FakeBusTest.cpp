// Tests of the fake bus: announced modules and their records, removal, and injected key, dial and lever input.
#include "Oru/DevireController/Fakes/FakeBus.h"

#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/Fakes/LegacyPmx.h"
#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/KeyState.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/Tessolan/Features/Dial.h"
#include "Oru/DevireController/Tessolan/Features/Keys.h"
#include "Oru/DevireController/Tessolan/Features/Lever.h"
#include "Oru/DevireController/Tessolan/ModuleInformationTessolan.h"
#include "Oru/Wy/Core/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Oru::DevireController::Module;
using Oru::DevireController::ModuleInformation;
using Oru::DevireController::ModulePosition;
using Oru::DevireController::ModuleType;
using Oru::DevireController::Communication::IBus;
using Oru::DevireController::Communication::ICommunication;
using Oru::DevireController::Features::KeyState;
using Oru::DevireController::Fakes::FakeBus;
using Oru::DevireController::Fakes::FakeCommunication;
using Oru::DevireController::Fakes::LegacyPmx;
using Oru::DevireController::Tessolan::ModuleInformationTessolan;
using Oru::Wy::Core::Version;

// One offer the test's arrival callback accepted, with the thread the callback ran on. It owns the
// connection through a unique_ptr, so an entry can be moved but not copied.
struct Arrived
{
    std::unique_ptr<ICommunication> communication;
    std::shared_ptr<ModuleInformation> information;
    std::thread::id thread;
};

// Keeps every module it is offered, as the controller does.
class FakeBusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Returning false before the move leaves the connection with the bus and records nothing,
        // so _arrived holds accepted offers only, in the order they came. Removals are recorded
        // whatever _accept says.
        _bus.SetCallback(
            [this](std::unique_ptr<ICommunication>&& communication,
                   const std::shared_ptr<ModuleInformation>& information) {
                if (!_accept)
                    return false;
                _arrived.push_back({std::move(communication), information, std::this_thread::get_id()});
                return true;
            },
            [this](void* device) { _removed.push_back(device); });
    }

    // Reads the arrival number through the connection's untyped handle, which points to an int.
    // The connection must still be in the entry: Build moves it out, and calling this afterwards
    // would dereference null.
    static int Number(const Arrived& arrived) { return *static_cast<int*>(arrived.communication->GetHandle()); }

    // The function given to the bus takes a duration and returns at once, so a wait routed through
    // it costs the tests no time.
    FakeBus _bus{[](std::chrono::milliseconds) {}};
    bool _accept = true;
    // Keeping the connections here also keeps their handles usable for the comparisons the tests
    // make later.
    std::vector<Arrived> _arrived;
    std::vector<void*> _removed;
};

TEST_F(FakeBusTest, InitializeAnnouncesThePanelInTableOrderOnTheCallingThread)
{
    // The arrival callback has to be set by now, because the modules are offered during this call;
    // the size check below runs straight after it, with no waiting.
    ASSERT_EQ(_bus.Initialize(), 0);
    ASSERT_EQ(_arrived.size(), 5u);
    for (int index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        const Arrived& arrived = _arrived[index];
        const auto& record = LegacyPmx::Get(index);
        EXPECT_EQ(arrived.thread, std::this_thread::get_id());
        // Numbers start at 1 while the table index starts at 0, so the entry at index 4 carries
        // number 5.
        EXPECT_EQ(Number(arrived), index + 1);
        EXPECT_EQ(arrived.communication->GetName(), "Fake");
        auto* information = dynamic_cast<ModuleInformationTessolan*>(arrived.information.get());
        // Has to be an ASSERT, since the pointer is dereferenced right below and the cast gives
        // null for any other information type.
        ASSERT_NE(information, nullptr);
        EXPECT_EQ(information->GetVendorId(), 0x04D8);
        EXPECT_EQ(information->GetProductId(), 0xF04F);
        EXPECT_EQ(information->GetType(), record.GetType());
        EXPECT_EQ(information->GetPosition(), record.GetPosition());
        EXPECT_EQ(information->GetSerial(), "12345678901");
        EXPECT_EQ(information->GetHardwareVersion(), "12345");
        EXPECT_EQ(information->GetSoftwareVersion(), Version(1, 1, 21, 0));
    }
    // The loop takes its expected types from the same table the bus announces, so a reordered
    // table would still pass there. These two fixed types pin the first and last entries.
    EXPECT_EQ(_arrived[0].information->GetType(), ModuleType::E_10Buttons);
    EXPECT_EQ(_arrived[4].information->GetType(), ModuleType::D_Jog);
}

// Each announcement offers the panel anew with new arrival numbers; without announce nothing.
TEST_F(FakeBusTest, EnumerateOffersAgainOnlyWhenAnnouncing)
{
    _bus.Initialize();
    // Still five entries after this call: enumerating without announcing offers nothing and, as
    // the numbers below show, uses up no arrival number.
    _bus.Enumerate(false);
    EXPECT_EQ(_arrived.size(), 5u);
    _bus.Enumerate(true);
    ASSERT_EQ(_arrived.size(), 10u);
    // The first round took numbers 1 to 5, so the second continues with 6 to 10 instead of
    // starting over.
    for (int index = 5; index < 10; ++index)
        EXPECT_EQ(Number(_arrived[index]), index + 1);
    _bus.Finalize();
    EXPECT_EQ(_arrived.size(), 10u);
}

TEST_F(FakeBusTest, ArrivalOfTypeAlone)
{
    // Only the type is given, so the position (14) and the all-zero version checked below are what
    // the bus fills in itself.
    int* handle = _bus.Arrival(ModuleType::C_TBar);
    ASSERT_EQ(_arrived.size(), 1u);
    // The returned pointer is the connection's own handle, the same address and not merely an
    // equal number. That is what lets a test pass it on to Removal.
    EXPECT_EQ(handle, _arrived[0].communication->GetHandle());
    EXPECT_EQ(*handle, 1);
    const auto& information = *_arrived[0].information;
    EXPECT_EQ(information.GetType(), ModuleType::C_TBar);
    EXPECT_EQ(static_cast<int>(information.GetPosition()), 14);
    EXPECT_EQ(information.GetSoftwareVersion(), Version(0, 0, 0, 0));
    // The communication's reply carries the record with its eleven 0xFF serial bytes.
    const uint8_t request[3] = {4, 0, 0};
    std::vector<uint8_t> reply;
    // The request has to be written before the read, as it is what the reply answers. Both calls
    // return byte counts: 3 written, 25 read.
    ASSERT_EQ(_arrived[0].communication->Write(request, 3, 1), 3);
    ASSERT_EQ(_arrived[0].communication->Read(reply, 100, 1), 25);
    for (int at = 6; at < 17; ++at)
        EXPECT_EQ(reply[at], 0xFF) << at;
    EXPECT_TRUE(_arrived[0].communication->IsDevice(handle));
}

TEST_F(FakeBusTest, ArrivalAtPositionAndVersion)
{
    _bus.Arrival(ModuleType::B_7Buttons, ModulePosition::Left, Version(2, 3, 4, 5));
    ASSERT_EQ(_arrived.size(), 1u);
    EXPECT_EQ(_arrived[0].information->GetPosition(), ModulePosition::Left);
    EXPECT_EQ(_arrived[0].information->GetSoftwareVersion(), Version(2, 3, 4, 0));
}

// A rejected module gets no handle; the counter still moves on.
TEST_F(FakeBusTest, RejectedArrivalReturnsNull)
{
    _accept = false;
    EXPECT_EQ(_bus.Arrival(ModuleType::D_Jog), nullptr);
    _accept = true;
    int* handle = _bus.Arrival(ModuleType::D_Jog);
    ASSERT_NE(handle, nullptr);
    // The rejected offer used number 1 although it returned null, so the first accepted module is
    // number 2.
    EXPECT_EQ(*handle, 2);
}

// Without an arrival function nothing is created and no arrival number is used.
TEST(FakeBusWithoutCallbacksTest, ArrivalAndRemovalDoNothing)
{
    auto bus = IBus::CreateFake(0, 0);
    // The cast to a reference throws if the factory returns some other bus, which ends the test
    // before Arrival is called.
    auto& fake = dynamic_cast<FakeBus&>(*bus);
    EXPECT_EQ(fake.Arrival(ModuleType::A_10Buttons), nullptr);
    EXPECT_EQ(bus->Initialize(), 0);
    int number = 1;
    // With no removal function set, the call must simply return, so the address of a local int
    // will do as a handle.
    fake.Removal(&number);

    std::vector<int> numbers;
    bus->SetCallback(
        [&](std::unique_ptr<ICommunication>&& communication, const std::shared_ptr<ModuleInformation>&) {
            numbers.push_back(*static_cast<int*>(communication->GetHandle()));
            // The number is copied out first, because the connection is not taken over and the
            // module counts as rejected.
            return false;
        },
        {});
    fake.Arrival(ModuleType::A_10Buttons);
    // Had the Arrival or Initialize calls above used up a number, this one would be higher than 1.
    EXPECT_EQ(numbers, std::vector<int>{1});
}

// Modules offered from several threads at once get distinct arrival numbers.
TEST(FakeBusThreadsTest, ConcurrentArrivalsGetDistinctNumbers)
{
    FakeBus bus;
    std::mutex mutex;
    std::vector<int> numbers;
    bus.SetCallback(
        [&](std::unique_ptr<ICommunication>&& communication, const std::shared_ptr<ModuleInformation>&) {
            // The callback runs on the threads that call Arrival, so several can be in it at once
            // and the vector needs the lock.
            const std::lock_guard<std::mutex> lock(mutex);
            numbers.push_back(*static_cast<int*>(communication->GetHandle()));
            return false;
        },
        {});
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back([&bus] {
            for (int round = 0; round < 50; ++round)
                bus.Arrival(ModuleType::A_10Buttons);
        });
    // All threads must have ended before numbers is sorted and read below without the lock.
    for (auto& thread : threads)
        thread.join();
    // The threads interleave in no fixed order, so only the set of numbers can be checked. Once
    // sorted, 4 x 50 arrivals must read exactly 1 to 200; a duplicate or a gap shifts some entry
    // away from index + 1.
    std::sort(numbers.begin(), numbers.end());
    ASSERT_EQ(numbers.size(), 200u);
    for (int index = 0; index < 200; ++index)
        ASSERT_EQ(numbers[index], index + 1);
}

TEST_F(FakeBusTest, RemovalPassesTheHandle)
{
    int* handle = _bus.Arrival(ModuleType::A_10Buttons);
    _bus.Removal(handle);
    ASSERT_EQ(_removed.size(), 1u);
    EXPECT_EQ(_removed[0], handle);
    // The connection is still held in _arrived, so the removed handle can be matched against it,
    // as a receiver of the removal would do.
    EXPECT_TRUE(_arrived[0].communication->IsDevice(_removed[0]));
}

// A module built from an arrival as the controller would, with the protocol input features.
class FakeBusInputTest : public FakeBusTest
{
protected:
    // Offers a module of the type and builds it from the newest arrival. _accept must be true, or
    // there may be no arrival to take. The entry stays in _arrived without its connection. D_Jog
    // gets a dial and no keys; the other types get keys, and C_TBar a lever as well.
    std::shared_ptr<Module> Build(ModuleType type)
    {
        _bus.Arrival(type);
        Arrived arrived = std::move(_arrived.back());
        auto module = Module::Create(std::move(arrived.communication), arrived.information, _onButtonsUpdated,
                                     nullptr);
        if (type == ModuleType::D_Jog) {
            module->AddFeature(std::make_shared<Oru::DevireController::Tessolan::Features::Dial>());
        } else {
            module->AddFeature(std::make_shared<Oru::DevireController::Tessolan::Features::Keys>(type));
            if (type == ModuleType::C_TBar)
                module->AddFeature(std::make_shared<Oru::DevireController::Tessolan::Features::Lever>());
        }
        module->OnInputChanged += [this](Module& changed) { _inputChanged.push_back(&changed); };
        return module;
    }

    Oru::DevireController::ButtonsUpdatedCallback _onButtonsUpdated = [](const Module&) {};
    // One entry for each time a built module's OnInputChanged runs, shared by all modules of a
    // test.
    std::vector<Module*> _inputChanged;
};

TEST_F(FakeBusInputTest, KeyValueReachesTheKeyAndTheInputCallbacks)
{
    auto module = Build(ModuleType::A_10Buttons);
    auto& keys = module->Get<Oru::DevireController::Tessolan::Features::Keys>();
    int pressed = 0;
    // Connected without a receiver object, the lambda runs directly inside the emit, so the count
    // is already right when SetKeyValue returns.
    QObject::connect(&keys, &Oru::DevireController::Features::KeysFeature::pressed,
                     [&](const Oru::DevireController::Features::KeyEventArgs&) { ++pressed; });
    std::vector<int> order;
    // A second handler next to the one Build added; a single key change must reach both.
    module->OnInputChanged += [&](Module&) { order.push_back(2); };

    _bus.SetKeyValue(*module, 3, KeyState::JustPressed);
    EXPECT_EQ(keys.GetStates()[3], KeyState::JustPressed);
    EXPECT_EQ(pressed, 1);
    ASSERT_EQ(_inputChanged.size(), 1u);
    EXPECT_EQ(_inputChanged[0], module.get());
    EXPECT_EQ(order, std::vector<int>{2});

    // The overload taking a plain int: 4 is the value of KeyState::JustReleased.
    _bus.SetKeyValue(*module, 3, 4);
    EXPECT_EQ(keys.GetStates()[3], KeyState::JustReleased);
    EXPECT_EQ(_inputChanged.size(), 2u);
}

// Out-of-range values and keys throw before the key or the callbacks are touched.
TEST_F(FakeBusInputTest, BadKeyArgumentsChangeNothing)
{
    auto module = Build(ModuleType::A_10Buttons);
    auto& keys = module->Get<Oru::DevireController::Tessolan::Features::Keys>();
    // Each case breaks one argument and keeps the other valid, so the message shows which check
    // fired. The value 5 is one past JustReleased (4), and GetCount() is one past the last key.
    const struct
    {
        int key;
        int value;
        const char* message;
    } cases[] = {
        {0, 5, "PreCondition value <= static_cast<int>(KeyState::JustReleased)"},
        {0, -1, "PreCondition value >= 0"},
        {-1, 2, "PreCondition key >= 0"},
        {keys.GetCount(), 2, "PreCondition key >= 0"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(std::to_string(item.key) + " " + std::to_string(item.value));
        try {
            _bus.SetKeyValue(*module, item.key, item.value);
            ADD_FAILURE() << "no exception";
        } catch (const Oru::Wy::Core::Exception::PreCondition& error) {
            // Searches for the text instead of comparing the whole message, which may go on after
            // it. The key past the end expects the same beginning as the negative key.
            EXPECT_NE(std::string(error.what()).find(item.message), std::string::npos) << error.what();
        }
    }
    // Unknown is the state of a key that has had no input yet.
    for (KeyState state : keys.GetStates())
        EXPECT_EQ(state, KeyState::Unknown);
    EXPECT_TRUE(_inputChanged.empty());
}

// The dial is handed the value cut to a signed byte.
TEST_F(FakeBusInputTest, DialValueIsCutToASignedByte)
{
    auto module = Build(ModuleType::D_Jog);
    auto& dial = module->Get<Oru::DevireController::Tessolan::Features::Dial>();
    std::vector<int> values;
    // The value is read from the dial inside the handler, which shows that it is stored before the
    // signal goes out.
    QObject::connect(&dial, &Oru::DevireController::Features::DialFeature::changed,
                     [&](const Oru::DevireController::Features::DialEventArgs&) { values.push_back(dial.GetValue()); });
    _bus.SetDialValue(*module, 200, true);
    // 200 does not fit a signed byte and wraps to 200 - 256 = -56.
    EXPECT_EQ(dial.GetValue(), -56);
    EXPECT_TRUE(dial.GetBrake());
    EXPECT_EQ(values, std::vector<int>{-56});
    EXPECT_EQ(_inputChanged.size(), 1u);
}

TEST_F(FakeBusInputTest, LeverValueReachesTheLever)
{
    auto module = Build(ModuleType::C_TBar);
    auto& lever = module->Get<Oru::DevireController::Tessolan::Features::Lever>();
    int changes = 0;
    QObject::connect(&lever, &Oru::DevireController::Features::LeverFeature::changed,
                     [&](const Oru::DevireController::Features::LeverEventArgs&) { ++changes; });
    _bus.SetLeverValue(*module, 120);
    EXPECT_EQ(lever.GetValue(), 120);
    EXPECT_EQ(changes, 1);
    // One lever change gives one signal and one input callback.
    EXPECT_EQ(_inputChanged.size(), 1u);
}

// A module without the feature a setter needs throws and calls no callback.
TEST_F(FakeBusInputTest, MissingFeatureThrowsBeforeCallbacks)
{
    auto jog = Build(ModuleType::D_Jog);
    auto keys = Build(ModuleType::A_10Buttons);
    // Key 0 and value 2 are in range, so the missing keys are the only reason to throw.
    EXPECT_THROW(_bus.SetKeyValue(*jog, 0, 2), Oru::DevireController::DevireControllerException);
    EXPECT_THROW(_bus.SetLeverValue(*keys, 10), Oru::DevireController::DevireControllerException);
    EXPECT_THROW(_bus.SetDialValue(*keys, 1, false), Oru::DevireController::DevireControllerException);
    // Both modules record into this list, so one check covers all three calls.
    EXPECT_TRUE(_inputChanged.empty());
}

TEST_F(FakeBusInputTest, FakeCommunicationOfAModule)
{
    auto module = Build(ModuleType::A_10Buttons);
    FakeCommunication& communication = _bus.GetFakeCommunication(*module);
    EXPECT_EQ(communication.GetHandle(), module->GetHandle());
    module->Wait();
    // After Wait has run on the module the lookup throws, so the connection has to be fetched
    // before it.
    EXPECT_THROW(_bus.GetFakeCommunication(*module), Oru::DevireController::DevireControllerException);
}

} // namespace
