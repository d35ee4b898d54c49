// Discovery, selection, the For operations and hot-plug reattach of the module list on an in-process bus.
#include "FakeModuleBus.h"

#include "vorduc/Module.h"
#include "vorduc/ModuleService.h"
#include "vorduc/Trace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace Oru::Testing {
namespace {

using DevireController::Vorduc::IUsbLibrary;
using DevireController::Vorduc::Module;
using DevireController::Vorduc::ModuleMode;
using DevireController::Vorduc::ModuleService;
using DevireController::Vorduc::ModuleState;
using DevireController::Vorduc::ModuleType;

// Counts the places where part occurs in text. The search resumes one character after each hit, so
// overlapping hits count as well: "aa" is found twice in "aaa".
int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class ModuleServiceTest : public ::testing::Test
{
protected:
    void SetUp() override { Module::pauses = false; }
    // The stop flag goes up first so that work still running can end before the service is
    // destroyed. The pauses switch is static and shared by all tests, so it is put back last.
    void TearDown() override
    {
        stop = true;
        service.reset();
        Module::pauses = true;
    }

    // The service over the bus, discovered in test mode; its console output is kept.
    ModuleService& Discover(const char* selection = nullptr, ModuleMode mode = ModuleMode::Test)
    {
        service = std::make_unique<ModuleService>(stop, bus);
        // The selection has to be set before Discover, which rejects modules of other types as it
        // finds them.
        if (selection != nullptr)
            service->SelectedType(selection);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        found = service->Discover(mode);
        out = ::testing::internal::GetCapturedStdout();
        err = ::testing::internal::GetCapturedStderr();
        return *service;
    }

    std::vector<ModuleType> Types() const
    {
        std::vector<ModuleType> types;
        for (const auto& module : service->GetModules())
            types.push_back(module->GetType());
        return types;
    }

    // The bus and the stop flag are declared before the service and so are destroyed after it. The
    // service refers to the flag, which cannot be copied.
    std::shared_ptr<FakeModuleBus> bus = std::make_shared<FakeModuleBus>();
    std::atomic<bool> stop{false};
    std::unique_ptr<ModuleService> service;
    // Starts at -1 so that a discovery that never ran is not mistaken for one that found 0
    // modules.
    int found = -1;
    std::string out;
    std::string err;
};

// Catches: modules listed out of discovery order, or an unidentified module left out when all are selected.
TEST_F(ModuleServiceTest, DiscoverListsEveryModuleInBusOrder)
{
    bus->Add(ModuleType::A_10Buttons);
    bus->Add(ModuleType::C_TBar);
    bus->Add(ModuleType::D_Jog);
    // A module added with the type All stands for one that cannot be identified. It has to be
    // listed too, which makes four.
    bus->Add(ModuleType::All);
    Discover();
    EXPECT_EQ(4, found);
    EXPECT_EQ((std::vector<ModuleType>{ModuleType::A_10Buttons, ModuleType::C_TBar, ModuleType::D_Jog,
                                       ModuleType::All}),
              Types());
    EXPECT_EQ(0, Count(out, "rejected"));
}

// Catches: a module of another type kept, or not reported and closed.
TEST_F(ModuleServiceTest, DiscoverRejectsModulesOfAnotherType)
{
    // The wanted module sits between two others, so a rejection must neither end the search nor
    // disturb the next device.
    auto jog = bus->Add(ModuleType::D_Jog);
    bus->Add(ModuleType::C_TBar);
    auto keys = bus->Add(ModuleType::A_10Buttons);
    Discover("C_TBar");
    EXPECT_EQ(1, found);
    EXPECT_EQ(std::vector<ModuleType>{ModuleType::C_TBar}, Types());
    EXPECT_EQ(2, Count(out, "rejected "));
    // A rejection names the type's letter and the position, here D and TLE for the jog.
    EXPECT_NE(std::string::npos, out.find(" D TLE\n")) << out;
    EXPECT_NE(std::string::npos, out.find(" A TLE\n")) << out;
    // A rejected module must have been opened to learn its type, so its handle has to be closed
    // again.
    EXPECT_EQ(0, jog->OpenHandles());
    EXPECT_EQ(0, keys->OpenHandles());
}

// Catches: a wrong total in the verbose summary (other devices counted, failed modules not).
TEST_F(ModuleServiceTest, VerboseSummaryCountsModulesOfTheBus)
{
    bus->Add(ModuleType::A_10Buttons);
    auto locked = bus->Add(ModuleType::B_7Buttons);
    // This module belongs to the bus but fails to open, so it counts in the total only. The device
    // with the other vendor number counts nowhere, which gives 1/2.
    locked->openResult = -3;
    auto other = bus->Add(ModuleType::C_TBar);
    other->vendor = 0x1234;
    // A global switch, set back right after the discovery and before any check, so that later
    // tests stay quiet.
    verbose = true;
    Discover();
    verbose = false;
    EXPECT_EQ(1, found);
    EXPECT_NE(std::string::npos, out.find("\nconnected: 1/2\n  ")) << out;
    EXPECT_NE(std::string::npos, err.find("Cannot open device 0x")) << err;
}

// Catches: discovery that goes on without a library context, or crashes.
TEST_F(ModuleServiceTest, DiscoverWithoutContextFindsNothing)
{
    bus->Add(ModuleType::A_10Buttons);
    bus->initResult = -1;
    Discover();
    EXPECT_EQ(0, found);
    EXPECT_NE(std::string::npos, out.find("Initialize:code:-1 Input/output error")) << out;
    // Without a context no device may be touched, even though one is present.
    EXPECT_EQ(0, bus->Opens());
}

// Catches: the registration's report of present devices opening them a second time.
TEST_F(ModuleServiceTest, RegistrationReportsPresentModulesWithoutOpening)
{
    bus->Add(ModuleType::A_10Buttons);
    bus->Add(ModuleType::C_TBar);
    Discover();
    EXPECT_EQ(1, bus->Registrations());
    // Two devices and two opens: the discovery opened each once, and the registration's report of
    // the same devices must add none.
    EXPECT_EQ(2, bus->Opens());
    EXPECT_EQ(2, bus->OpenHandles());
}

TEST_F(ModuleServiceTest, SelectedTypeRefusesUnknownWords)
{
    ModuleService s(stop, bus);
    try {
        s.SelectedType("nonsense");
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("ModuleType cannot parse nonsense", e.what());
    }
    // A refused word leaves the selection as it was.
    EXPECT_EQ(ModuleType::All, s.GetSelectedType());
    // The short lower-case word is accepted for D_Jog as well.
    s.SelectedType("jog");
    EXPECT_EQ(ModuleType::D_Jog, s.GetSelectedType());
}

// Catches: Get, First and Any confusing "every type" with "unidentified", or wrong texts.
TEST_F(ModuleServiceTest, GetFirstAndAnyFindModulesByType)
{
    bus->Add(ModuleType::A_10Buttons);
    bus->Add(ModuleType::C_TBar);
    bus->Add(ModuleType::All);
    bus->Add(ModuleType::C_TBar);
    Discover();
    const auto modules = service->GetModules();
    ASSERT_EQ(4u, modules.size());

    // For Get, All means every type, so it returns the first module of the list, whatever that is.
    // For First, All is matched like any other type and finds the unidentified module at index 2.
    EXPECT_EQ(modules[0].get(), &service->Get(ModuleType::All));
    EXPECT_EQ(modules[1].get(), &service->Get(ModuleType::C_TBar));
    EXPECT_EQ(modules[1], service->First(ModuleType::C_TBar));
    EXPECT_EQ(modules[2], service->First(ModuleType::All));
    // First answers a missing type with null, while Get throws.
    EXPECT_EQ(nullptr, service->First(ModuleType::D_Jog));
    EXPECT_TRUE(service->Any(ModuleType::A_10Buttons));
    EXPECT_TRUE(service->Any(ModuleType::All));
    EXPECT_FALSE(service->Any(ModuleType::B_7Buttons));

    // The text depends on the type asked for, not only on the list: an empty list says "no module
    // connected." just for All and names the type otherwise.
    struct Case
    {
        const char* name;
        bool empty;
        ModuleType type;
        const char* text;
    };
    const Case cases[] = {
        {"empty list, every type", true, ModuleType::All, "no module connected."},
        {"empty list, jog", true, ModuleType::D_Jog, "module D_Jog not connected."},
        {"no module of the type", false, ModuleType::B_7Buttons, "module B_7Buttons not connected."},
    };
    ModuleService empty(stop, bus);
    for (const Case& c : cases) {
        try {
            (c.empty ? empty : *service).Get(c.type);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(c.text, e.what()) << c.name;
        }
    }
}

// Catches: Add of a null module changing the list, wrong indices, or no key handler installed.
TEST_F(ModuleServiceTest, AddAppendsAndInstallsTheKeyHandler)
{
    bus->Add(ModuleType::A_10Buttons);
    bus->Add(ModuleType::B_7Buttons);
    Discover();
    auto modules = service->GetModules();
    ModuleService other(stop, bus);
    // Add returns the index of the new module, or -1 for null. A null takes no index: the next
    // module still gets 0.
    EXPECT_EQ(-1, other.Add(nullptr));
    EXPECT_TRUE(other.GetModules().empty());
    // Discovery had already installed a handler. Clearing it lets the check below prove that Add
    // installs one itself.
    modules[0]->_onButtonPressed = nullptr;
    EXPECT_EQ(0, other.Add(modules[0]));
    EXPECT_EQ(1, other.Add(modules[1]));
    EXPECT_EQ(-1, other.Add(nullptr));
    EXPECT_EQ(2u, other.GetModules().size());
    ASSERT_TRUE(modules[0]->_onButtonPressed);
    // Runs the installed handler once to show that a key press passes through it without an
    // exception.
    modules[0]->_onButtonPressed(*modules[0], 8, KeyState::JustPressed);
}

// Catches: the For operations ignoring the selection, not stopping at a failure, or losing a task's exception.
TEST_F(ModuleServiceTest, ForOperationsWalkTheSelection)
{
    bus->Add(ModuleType::A_10Buttons);
    bus->Add(ModuleType::C_TBar);
    bus->Add(ModuleType::C_TBar);
    Discover();
    std::vector<ModuleType> seen;
    int calls = 0;
    // Returns 10, 20, 30 and so on across calls, so a result tells which call it came from.
    const ModuleService::Operation record = [&](Module& m) {
        seen.push_back(m.GetType());
        return ++calls * 10;
    };

    // The result is that of the last module visited: three modules give 30. The two C_TBar modules
    // then make calls 4 and 5 and give 50, and ForAll, which ignores the selection, makes calls 6
    // to 8 and gives 80.
    EXPECT_EQ(30, service->ForSelected(record));
    EXPECT_EQ(3u, seen.size());

    service->SelectedType("C_TBar");
    seen.clear();
    EXPECT_EQ(50, service->ForSelected(record));
    EXPECT_EQ((std::vector<ModuleType>{ModuleType::C_TBar, ModuleType::C_TBar}), seen);
    EXPECT_EQ(80, service->ForAll(record));

    int failing = 0;
    // A negative result ends the walk and is returned. The second of three modules fails, so the
    // third is never visited and the count stays at 2.
    EXPECT_EQ(-7, service->ForAll([&](Module&) { return ++failing == 2 ? -7 : 1; }));
    EXPECT_EQ(2, failing);

    service->SelectedType("D_Jog");
    calls = 0;
    // With no module of the selected type the operation is not called and the result is 0, in
    // sequence and in parallel alike.
    EXPECT_EQ(0, service->ForSelected(record));
    EXPECT_EQ(0, service->ForSelectedInParallel(record));
    EXPECT_EQ(0, calls);

    service->SelectedType("C_TBar");
    // Atomic because the operations may run on several threads at once.
    std::atomic<int> parallel{0};
    EXPECT_EQ(5, service->ForSelectedInParallel([&](Module&) {
        ++parallel;
        return 5;
    }));
    EXPECT_EQ(2, parallel.load());
    // An exception thrown in a task has to reach the caller; it must not be lost with the task.
    EXPECT_THROW(service->ForSelectedInParallel([](Module&) -> int { throw std::runtime_error("task failed"); }),
                 std::runtime_error);
    // An empty operation throws only when a module is there to call it on. With an empty list, as
    // below, it is never called and the result is 0.
    EXPECT_THROW(service->ForSelected(ModuleService::Operation()), std::bad_function_call);

    ModuleService empty(stop, bus);
    EXPECT_EQ(0, empty.ForSelected(ModuleService::Operation()));
    EXPECT_EQ(0, empty.ForAll(record));
}

// Catches: a departure that removes the module or touches others; an arrival not given to the module that left;
// a surplus arrival's handle left open.
TEST_F(ModuleServiceTest, HotplugDisconnectsAndReattaches)
{
    auto a = bus->Add(ModuleType::A_10Buttons);
    auto c = bus->Add(ModuleType::C_TBar);
    Discover();
    const auto modules = service->GetModules();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();

    // A device that belongs to no module; its departure must leave both handles open.
    FakeModuleUsb stranger;
    EXPECT_EQ(0, bus->Deliver(stranger.Device(), IUsbLibrary::HotplugLeft));
    EXPECT_TRUE(modules[0]->HasHandle());
    EXPECT_TRUE(modules[1]->HasHandle());

    // The module stays in the list without a handle, so that a later arrival can be given to it.
    // Pointers handed out by GetModules stay useful across an unplug.
    EXPECT_EQ(0, bus->Leave(*c));
    EXPECT_TRUE(modules[0]->HasHandle());
    EXPECT_FALSE(modules[1]->HasHandle());
    EXPECT_TRUE(modules[1]->IsDisconnected());
    EXPECT_EQ(2u, service->GetModules().size());
    EXPECT_EQ(0, c->OpenHandles());
    // A second departure of the same device finds no module that holds it and changes nothing.
    EXPECT_EQ(0, bus->Leave(*c));

    // The number of opens so far, so that each arrival below can be checked on its own.
    const int opens = bus->Opens();
    EXPECT_EQ(0, bus->Arrive(*c));
    EXPECT_EQ(opens + 1, bus->Opens());
    EXPECT_TRUE(modules[1]->HasHandle());
    EXPECT_FALSE(modules[1]->IsDisconnected());
    EXPECT_TRUE(modules[1]->HoldsDevice(c->Device()));

    // No module is without a handle now. The surplus device is opened once to look at it and
    // closed again, which leaves only the handle that module 0 already had.
    EXPECT_EQ(0, bus->Arrive(*a));
    EXPECT_EQ(opens + 2, bus->Opens());
    EXPECT_EQ(1, a->OpenHandles());
    EXPECT_EQ(1, c->OpenHandles());
    ::testing::internal::GetCapturedStdout();
    // Only the reattached module prints this line; the departures and the surplus arrival add
    // nothing.
    EXPECT_EQ("connected\n", ::testing::internal::GetCapturedStderr());
}

// Catches: an arrival while modules re-enumerate opening the device, or the wait not ending when they are back.
TEST_F(ModuleServiceTest, ArrivalsCountDownTheModulesAwaited)
{
    auto a = bus->Add(ModuleType::A_10Buttons);
    auto b = bus->Add(ModuleType::B_7Buttons);
    service = std::make_unique<ModuleService>(stop, bus);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // In this mode Discover blocks until the modules are back, so it runs on its own thread while
    // the test plays the bus.
    std::thread discover([&] { found = service->Discover(ModuleMode::BootLoader); });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The arrivals may only be delivered once both modules are awaited; earlier ones would not be
    // counted down.
    while (service->GetWaiting() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Not an ASSERT: returning here would destroy a thread that is still joinable, which ends the
    // whole program.
    EXPECT_EQ(2, service->GetWaiting());
    // They come back running their boot loader.
    a->productString = "0x0000 boot TLE";
    b->productString = "0x0002 boot TLE";
    // The new product strings are set before the first arrival, because the last one lets Discover
    // go on and read them.
    const int opens = bus->Opens();
    EXPECT_EQ(0, bus->Arrive(*a));
    EXPECT_EQ(1, service->GetWaiting());
    // While modules are awaited, an arrival only lowers the count. The opens are not compared
    // after the second arrival, since the discovery thread then opens the devices itself.
    EXPECT_EQ(opens, bus->Opens());
    EXPECT_EQ(0, bus->Arrive(*b));
    // The join comes before the reads below: found is a plain int written by the other thread.
    discover.join();
    out = ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(2, found);
    EXPECT_NE(std::string::npos, out.find("waiting 2/2 module(s) ~30 seconds\n")) << out;
    EXPECT_EQ(2, Count(out, " in Booting state\n")) << out;
    for (const auto& module : service->GetModules())
        EXPECT_EQ(ModuleState::BootLoader, module->GetState());
}

// Catches: a stop that leaves the wait for re-enumerating modules scanning again and again.
TEST_F(ModuleServiceTest, StopEndsTheWaitForModules)
{
    bus->Add(ModuleType::A_10Buttons);
    service = std::make_unique<ModuleService>(stop, bus);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    std::thread discover([&] { found = service->Discover(ModuleMode::BootLoader); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until Discover is really waiting, so that the stop meets it there and not before it
    // began.
    while (service->GetWaiting() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The module never comes back in this test, so the flag is what ends the wait.
    stop = true;
    discover.join();
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    // A stopped wait reports no modules and leaves no handle open.
    EXPECT_EQ(0, found);
    EXPECT_EQ(0, bus->OpenHandles());
}

// Catches: a callback acting on another context's events or without its service.
TEST_F(ModuleServiceTest, StaticCallbackIgnoresForeignRegistrations)
{
    auto c = bus->Add(ModuleType::C_TBar);
    Discover();
    // The departure leaves a module waiting for a device, so an arrival that was acted on would
    // show as one more open.
    bus->Leave(*c);
    const int opens = bus->Opens();
    // Serves only as an address that differs from the bus's context.
    int otherContext = 0;
    EXPECT_EQ(0, ModuleService::StaticCallback(reinterpret_cast<libusb_context*>(&otherContext), c->Device(),
                                               IUsbLibrary::HotplugArrived, service.get()));
    // Here the context is the right one but there is no service to pass the event to. Both calls
    // return 0, which keeps the registration.
    EXPECT_EQ(0, ModuleService::StaticCallback(bus->Context(), c->Device(), IUsbLibrary::HotplugArrived, nullptr));
    EXPECT_EQ(opens, bus->Opens());
    EXPECT_FALSE(service->GetModules()[0]->HasHandle());
}

// Catches: a stop that keeps the registration, the context or a module's handle.
TEST_F(ModuleServiceTest, StopDropsModulesAndEndsTheContext)
{
    bus->Add(ModuleType::A_10Buttons);
    bus->Add(ModuleType::D_Jog);
    Discover();
    // Stop clears the list, ends the registration and the context and closes the handles, each
    // checked on the bus.
    service->Stop();
    EXPECT_TRUE(service->GetModules().empty());
    EXPECT_EQ(1, bus->Deregistrations());
    EXPECT_EQ(1, bus->Exits());
    EXPECT_EQ(0, bus->OpenHandles());
    // Neither a second Stop nor the destructor may end the registration or the context again, so
    // both counts stay at 1.
    service->Stop();
    service.reset();
    EXPECT_EQ(1, bus->Deregistrations());
    EXPECT_EQ(1, bus->Exits());
}

} // namespace
} // namespace Oru::Testing
