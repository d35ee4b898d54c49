// The sample framework with modules on a scripted USB bus: acceptance, device lists, later arrivals on a waiter thread, the version check, the value filters, the icons offset and packet tracing.
#include "Common/ApplicationProbe.h"
#include "Common/RecordingBackEnd.h"

#include "Oru/DevireController/Communication/PacketToStream.h"
#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/ModuleState.h"
#include "Oru/DevireController/Tessolan/Features/Dial.h"
#include "Oru/DevireController/Tessolan/Features/Lever.h"
#include "Oru/Wy/Core/Logging/LoggerManager.h"
#include "Oru/Wy/Core/System/Deadline.h"

#include "support/FakeModuleInformation.h"
#include "support/FakeUsbLibrary.h"
#include "support/ModuleWaiter.h"
#include "support/NotifyingModule.h"
#include "support/RecordingLogger.h"
#include "support/StressSetting.h"

#include <gtest/gtest.h>

#include <QObject>

#include <chrono>
#include <map>
#include <sstream>
#include <stdexcept>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Oru::DevireController;
using Oru::DevireController::Communication::PacketToStream;
using Oru::Testing::ApplicationProbe;
using Oru::Testing::Arguments;
using Oru::Testing::FakeModuleInformation;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::NotifyingModule;
using Oru::Testing::PanelRecord;
using Oru::Testing::InstallLogger;
using Oru::Testing::RecordingLogger;
using Level = oru::logging::ILogger::Level;

namespace {

struct PanelModule
{
    const char* device;
    const char* product;
    ModuleType type;
    uint8_t position;
    int keys;
};

const PanelModule TypeA{"a", "0x0000 TLI", ModuleType::A_10Buttons, 14, 15};
const PanelModule TypeB{"b", "0x0002 TRI", ModuleType::B_7Buttons, 10, 12};
const PanelModule TypeC{"c", "0x0003 BLI", ModuleType::C_TBar, 6, 5};
const PanelModule TypeD{"d", "0x0004 BRI", ModuleType::D_Jog, 2, 0};
const PanelModule TypeABoot{"boot", "0x0000 boot TRE", ModuleType::A_10Buttons, 8, 15};

bool WaitUntil(const std::function<bool()>& done)
{
    const auto deadline = Oru::Wy::Core::DeadlineAfter(std::chrono::seconds(5));
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class ApplicationModulesTest : public testing::Test
{
protected:
    void TearDown() override
    {
        application.reset();
        EXPECT_EQ(0, library->OpenHandles());
        EXPECT_EQ(std::vector<std::string>{}, library->Faults());
    }

    libusb_device* Add(const PanelModule& module)
    {
        simulators[module.device] =
            std::make_shared<NotifyingModule>(PanelRecord(module.type, module.position), module.keys);
        return library->AddDevice(FakeUsbLibrary::Module(module.device, module.product), simulators[module.device]);
    }

    // The application over the scripted library; OnConnected records each module and answers `take`.
    ApplicationProbe& Make(std::vector<std::string> words, bool threaded = false)
    {
        arguments = std::make_unique<Arguments>(std::move(words));
        testing::internal::CaptureStdout();
        application = std::make_unique<ApplicationProbe>(*arguments, threaded);
        testing::internal::GetCapturedStdout();
        application->library = library;
        application->connected = [this](const std::shared_ptr<Module>& module) {
            std::lock_guard<std::mutex> lock(_mutex);
            _offered.push_back(module->GetName());
            _threads.push_back(std::this_thread::get_id());
            return take;
        };
        return *application;
    }

    // Initialize, with its output dropped.
    int Initialize()
    {
        testing::internal::CaptureStdout();
        const int result = application->Initialize();
        testing::internal::GetCapturedStdout();
        return result;
    }

    std::vector<std::string> Offered() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _offered;
    }
    std::vector<std::thread::id> Threads() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _threads;
    }

    std::vector<ModuleType> AcceptedTypes() const
    {
        std::vector<ModuleType> types;
        for (const auto& module : application->AcceptedModules())
            types.push_back(module->GetType());
        return types;
    }

    std::shared_ptr<FakeUsbLibrary> library = std::make_shared<FakeUsbLibrary>();
    std::map<std::string, std::shared_ptr<NotifyingModule>> simulators;
    std::unique_ptr<Arguments> arguments;
    std::unique_ptr<ApplicationProbe> application;
    bool take = true;

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _offered;
    std::vector<std::thread::id> _threads;
};

} // namespace

// The default filter takes modules in state Recognized: a module in its boot
// loader never reaches the program, nor does a device of another vendor,
// which the bus does not even open.
TEST_F(ApplicationModulesTest, DefaultFilterTakesRecognizedModulesOfTheModulesVendorOnly)
{
    Add(TypeA);
    Add(TypeABoot);
    library->AddDevice(FakeUsbLibrary::Other("other", 0x1234, 0xF04F));
    Add(TypeB);
    Make({});
    ASSERT_EQ(0, Initialize());

    EXPECT_EQ(2u, Offered().size());
    EXPECT_EQ((std::vector<ModuleType>{ModuleType::A_10Buttons, ModuleType::B_7Buttons}), AcceptedTypes());
    EXPECT_EQ(2, application->_controller->GetModuleCount());
    for (const std::string& call : library->CallsOf("other"))
        EXPECT_NE(0u, call.rfind("open", 0)) << call;
}

// The device lists decide alone, whatever the state: the reject list wins.
TEST_F(ApplicationModulesTest, DeviceListsChooseTheModules)
{
    const struct
    {
        const char* name;
        std::vector<std::string> words;
        std::vector<ModuleType> accepted;
    } cases[] = {
        {"wanted A, boot loader too", {"device", "A"}, {ModuleType::A_10Buttons, ModuleType::A_10Buttons}},
        {"wanted C only", {"device", "C"}, {}},
        {"A wanted and rejected", {"device", "A", "reject", "A"}, {}},
        {"B rejected", {"reject", "B"}, {ModuleType::A_10Buttons, ModuleType::A_10Buttons}},
        {"a bad word, then B rejected", {"device", "nothing", "reject", "B"},
         {ModuleType::A_10Buttons, ModuleType::A_10Buttons}},
    };
    Add(TypeA);
    Add(TypeABoot);
    Add(TypeB);
    for (const auto& c : cases) {
        ApplicationProbe::ClearDeviceLists();
        Make(c.words);
        EXPECT_EQ(0, Initialize()) << c.name;
        EXPECT_EQ(c.accepted, AcceptedTypes()) << c.name;
        application.reset();
    }
}

// A bad device word makes Initialize fail before anything is set up; Run then
// returns that failure, not the 0 of success.
TEST_F(ApplicationModulesTest, UnknownDeviceEndsRunBeforeTheController)
{
    Add(TypeA);
    Make({"device", "A", "nothing"});
    testing::internal::CaptureStdout();
    EXPECT_EQ(1, application->Run());
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, output.find("Unknown device nothing\n")) << output;
    EXPECT_EQ(nullptr, application->_controller);
    EXPECT_TRUE(Offered().empty());
}

// A module the program declines stays with the controller but is not the application's.
TEST_F(ApplicationModulesTest, DeclinedModuleStaysConnectedButUnused)
{
    Add(TypeA);
    Make({});
    take = false;
    ASSERT_EQ(0, Initialize());
    EXPECT_EQ(1u, Offered().size());
    EXPECT_TRUE(application->AcceptedModules().empty());
    EXPECT_EQ(1, application->_controller->GetModuleCount());
}

// Run with a waiter thread per module: a module plugged in after the start is
// announced from inside a transfer and accepted beside the first; Stop from
// another thread ends Run normally.
TEST_F(ApplicationModulesTest, LaterArrivalIsAcceptedOnAWaiterThreadWhileRunning)
{
    Oru::Testing::StandardInputPipe input;
    Add(TypeA);
    // Without blinking the main loop writes nothing after the start, so the
    // first module's waiter is the one thread with transfers.
    Make({"delay", "1000", "noblink"}, true);
    int result = -2;
    std::thread::id runThread;
    std::thread main([&] {
        runThread = std::this_thread::get_id();
        result = application->Run();
    });
    // Once the start has returned, the main loop makes no more transfers.
    ASSERT_TRUE(WaitUntil([&] { return application->started.load(); }));

    simulators["late"] = std::make_shared<NotifyingModule>(PanelRecord(TypeB.type, TypeB.position), TypeB.keys);
    library->Plug(FakeUsbLibrary::Module("late", TypeB.product), simulators["late"]);
    // Hot-plug events arrive inside a transfer: a key press makes the first module's waiter read.
    simulators[TypeA.device]->SetKey(2, NotifyingModule::JustPressed);
    const bool arrived = WaitUntil([&] { return application->AcceptedModules().size() == 2; });

    application->Stop();
    main.join();
    ASSERT_TRUE(arrived) << "the module plugged in later was not accepted";
    EXPECT_EQ(0, result);
    const auto threads = Threads();
    ASSERT_EQ(2u, threads.size());
    EXPECT_EQ(runThread, threads[0]) << "the modules present at start are announced during Initialize";
    // The announcement comes from inside a transfer: a waiter's, or, when the
    // main loop's write pass ran one while no waiter dispatched, Run's thread.
    EXPECT_NE(std::this_thread::get_id(), threads[1]);
    EXPECT_TRUE(application->AcceptedModules().empty()) << "Run releases the modules";
}

// Modules unplugged and plugged in on the waiter threads while the main loop
// walks the accepted modules and keys are pressed; then Stop from two threads
// at once (as the stopper thread and a program's own thread may): both return
// and Run ends normally.
TEST_F(ApplicationModulesTest, ModulesComeAndGoThenTwoThreadsStopAtOnce)
{
    Oru::Testing::StandardInputPipe input;
    std::vector<libusb_device*> present;
    for (const char* name : {"a1", "a2", "a3"}) {
        simulators[name] = std::make_shared<NotifyingModule>(PanelRecord(TypeA.type, TypeA.position), TypeA.keys);
        present.push_back(library->AddDevice(FakeUsbLibrary::Module(name, TypeA.product), simulators[name]));
    }
    Make({"delay", "500"}, true);
    int result = -2;
    std::thread main([&] { result = application->Run(); });
    // Until the controller's start has returned, an unplugged module fails it
    // and Run ends with -1, as it must.
    ASSERT_TRUE(WaitUntil([&] { return application->started.load(); }));
    ASSERT_EQ(3u, application->AcceptedModules().size());

    // The first module stays: its transfers deliver the hot-plug events.
    const int cycles = Oru::Testing::StressSetting("ORU_STRESS_CYCLES", 10);
    int plugged = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        const std::size_t before = application->AcceptedModules().size();
        library->Unplug(present.back());
        const std::string name = "late" + std::to_string(cycle);
        simulators[name] = std::make_shared<NotifyingModule>(PanelRecord(TypeB.type, TypeB.position), TypeB.keys);
        present.back() = library->Plug(FakeUsbLibrary::Module(name, TypeB.product), simulators[name]);
        simulators["a1"]->SetKey(cycle % 15, cycle % 2 == 0 ? NotifyingModule::JustPressed : NotifyingModule::Released);
        if (WaitUntil([&] { return application->AcceptedModules().size() > before; }))
            ++plugged;
    }

    std::thread other([&] { application->Stop(); });
    application->Stop();
    other.join();
    main.join();
    EXPECT_EQ(cycles, plugged) << "every replugged module is accepted";
    EXPECT_EQ(0, result);
    EXPECT_TRUE(application->_stop);
}

namespace {

// A program whose Started hook throws.
class ThrowingProbe : public ApplicationProbe
{
public:
    using ApplicationProbe::ApplicationProbe;

protected:
    void Started() override { throw std::runtime_error("started"); }
};

} // namespace

// An exception in the program's hook: Run returns -1 after the normal shut-down,
// which also ends and joins the waiter threads.
TEST_F(ApplicationModulesTest, ExceptionEndsRunWithMinusOneAndJoinsTheWaiters)
{
    Oru::Testing::StandardInputPipe input;
    Add(TypeA);
    arguments = std::make_unique<Arguments>();
    testing::internal::CaptureStdout();
    auto throwing = std::make_unique<ThrowingProbe>(*arguments, true);
    testing::internal::GetCapturedStdout();
    throwing->library = library;
    EXPECT_EQ(-1, throwing->Run());
    EXPECT_TRUE(throwing->AcceptedModules().empty());
    EXPECT_TRUE(throwing->_stop) << "the waiter threads were left running";
    throwing.reset();
}

// 'F' gives the connected lever and dial their filters or takes them away at once.
TEST_F(ApplicationModulesTest, FilteringKeySwitchesTheLeverAndDialFilters)
{
    Add(TypeC);
    Add(TypeD);
    Make({});
    ASSERT_EQ(0, Initialize());
    ASSERT_EQ(2u, application->AcceptedModules().size());
    const std::shared_ptr<Module> tbar = application->AcceptedModules()[0];
    const std::shared_ptr<Module> jog = application->AcceptedModules()[1];
    auto& lever = dynamic_cast<Tessolan::Features::Lever&>(tbar->Get<Features::LeverFeature>());
    auto& dial = dynamic_cast<Tessolan::Features::Dial&>(jog->Get<Features::DialFeature>());
    std::vector<int> steps;
    QObject::connect(&dial, &Features::DialFeature::changed,
                     [&steps](const Features::DialEventArgs& args) { steps.push_back(args.value); });

    // Filtered: the lever's top end reads 255, a fast dial step is stretched.
    lever.SetValue(*tbar, 0, 240);
    EXPECT_EQ(255, lever.GetValue());
    dial.SetValue(8, false);
    application->OnKeyPressed('F');
    lever.SetValue(*tbar, 0, 241);
    EXPECT_EQ(241, lever.GetValue());
    dial.SetValue(8, false);
    application->OnKeyPressed('f');
    lever.SetValue(*tbar, 0, 242);
    EXPECT_EQ(255, lever.GetValue());
    dial.SetValue(8, false);
    EXPECT_EQ((std::vector<int>{10, 8, 10}), steps);
}

// The start-up offset reaches every OLED module accepted later; a new offset reaches the accepted ones.
TEST_F(ApplicationModulesTest, IconsOffsetReachesTheOledModules)
{
    Add(TypeA);
    Add(TypeD);
    Make({"iconsOffset", "100"});
    ASSERT_EQ(0, Initialize());
    const std::shared_ptr<Module> oled = application->AcceptedModules()[0];
    EXPECT_EQ(100, oled->Get<Features::OledFeature>().GetIconsOffset());
    EXPECT_FALSE(application->AcceptedModules()[1]->Has<Features::OledFeature>());
    application->SetIconsOffset(5);
    EXPECT_EQ(5, oled->Get<Features::OledFeature>().GetIconsOffset());
}

// Trace options wrap each arriving module's communication; the trace keys change the flags it uses.
TEST_F(ApplicationModulesTest, TraceOptionsWrapTheModulesAndKeysChangeTheirFlags)
{
    Add(TypeA);
    Make({"debug"});
    ASSERT_EQ(0, Initialize());
    const std::shared_ptr<Module> module = application->AcceptedModules()[0];
    auto* trace = dynamic_cast<PacketToStream*>(&module->GetCommunication());
    ASSERT_NE(nullptr, trace) << "the module's communication is not traced";
    EXPECT_EQ(0x923u, static_cast<uint32_t>(trace->GetFlags()));
    application->OnKeyPressed('w');
    EXPECT_EQ(0x927u, static_cast<uint32_t>(trace->GetFlags()));

    application.reset();
    Make({});
    ASSERT_EQ(0, Initialize());
    EXPECT_EQ(nullptr, dynamic_cast<PacketToStream*>(&application->AcceptedModules()[0]->GetCommunication()));
}

namespace {

// A module record whose state, versions and name a test sets.
class Information : public FakeModuleInformation
{
public:
    Information(ModuleType type, ModuleState state, std::string hardware = "",
                Oru::Wy::Core::Version software = Oru::Wy::Core::Version::Zero())
        : FakeModuleInformation(type, ModulePosition::Top), _state(state), _hardware(std::move(hardware)),
          _software(software)
    {
    }
    ModuleState GetState() const override { return _state; }
    std::string GetName() const override { return "Module"; }
    std::string GetHardwareVersion() const override { return _hardware; }
    Oru::Wy::Core::Version GetSoftwareVersion() const override { return _software; }

private:
    ModuleState _state;
    std::string _hardware;
    Oru::Wy::Core::Version _software;
};

} // namespace

// The three filters over records alone.
TEST_F(ApplicationModulesTest, FiltersDecideByStateOrByTheLists)
{
    RecordingLogger& logger = InstallLogger();
    Make({});
    const Information recognized(ModuleType::A_10Buttons, ModuleState::Recognized);
    const Information boot(ModuleType::A_10Buttons, ModuleState::BootLoader);
    EXPECT_TRUE(application->AcceptRecognized(recognized));
    EXPECT_FALSE(application->AcceptRecognized(boot));
    EXPECT_EQ("Module not ready, state = 4", logger.MessagesAt(Level::Debug).back());

    EXPECT_TRUE(ApplicationProbe::AcceptWanted(boot)) << "empty lists take every type";
    application->_wantedType = {ModuleType::B_7Buttons, ModuleType::A_10Buttons};
    EXPECT_TRUE(ApplicationProbe::AcceptWanted(boot));
    EXPECT_FALSE(ApplicationProbe::AcceptWanted(Information(ModuleType::C_TBar, ModuleState::Recognized)));
    application->_rejectType = {ModuleType::A_10Buttons};
    EXPECT_FALSE(ApplicationProbe::AcceptWanted(recognized)) << "the reject list wins";
    application->_wantedType = {ModuleType::All};
    application->_rejectType.clear();
    EXPECT_FALSE(ApplicationProbe::AcceptWanted(recognized)) << "\"all\" is compared as a type and matches none";

    EXPECT_TRUE(ApplicationProbe::AcceptFirst(recognized));
    EXPECT_FALSE(ApplicationProbe::AcceptFirst(recognized));
    EXPECT_FALSE(ApplicationProbe::AcceptFirst(boot));
}

// The version check only logs; it wants state Available and firmware 1.1.16.0 or later.
TEST_F(ApplicationModulesTest, VersionCheckLogsOldFirmware)
{
    RecordingLogger& logger = InstallLogger();
    Make({});
    logger.SetLevel(Level::Debug);
    const struct
    {
        ModuleState state;
        const char* hardware;
        Oru::Wy::Core::Version software;
        bool recent;
        const char* record;
    } cases[] = {
        {ModuleState::Available, "1.0", {1, 1, 16, 0}, true, nullptr},
        {ModuleState::Available, "garbage", {2, 0, 0, 0}, true, nullptr},
        {ModuleState::Available, "1.0", {1, 1, 15, 9}, false, "Module too old firmware 1.1.15.9 wanted 1.1.16.0"},
        {ModuleState::Recognized, "1.0", {1, 1, 16, 0}, false, nullptr},
    };
    for (const auto& c : cases) {
        const std::size_t before = logger.Messages().size();
        EXPECT_EQ(c.recent, application->CheckRecent(Information(ModuleType::A_10Buttons, c.state, c.hardware, c.software)))
            << c.software;
        const auto messages = logger.Messages();
        if (c.record) {
            ASSERT_EQ(before + 1, messages.size()) << c.software;
            EXPECT_EQ(c.record, messages.back());
        } else {
            EXPECT_EQ(before, messages.size()) << c.software;
        }
    }
}

// The module description: the name alone up to state Recognized, then the record.
TEST(ApplicationModuleLogTest, DescribesTheModuleByItsState)
{
    std::ostringstream recognized;
    Oru::DevireController::Sample::Log(recognized, Information(ModuleType::A_10Buttons, ModuleState::Recognized, "2.1"));
    EXPECT_EQ("Module", recognized.str());
    std::ostringstream available;
    Oru::DevireController::Sample::Log(available,
                                       Information(ModuleType::A_10Buttons, ModuleState::Available, "2.1", {1, 2, 3, 0}));
    EXPECT_EQ("Module serial: firmware:1.2.3.0 hardware:2.1 state:Available", available.str());
    std::ostringstream beyond;
    Oru::DevireController::Sample::Log(beyond, Information(ModuleType::A_10Buttons, static_cast<ModuleState>(9)));
    EXPECT_EQ("Module serial: firmware:0.0.0.0 hardware: state:Unknown", beyond.str());
}
