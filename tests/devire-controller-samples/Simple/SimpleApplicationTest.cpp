// The simple program in-process over the scripted USB bus with its module threads: key LEDs marked and written only by the main loop, the version line, removals, the stop sequence.
#include "SimpleProbe.h"

#include "Simple/MainLoop.h"

#include "Common/ApplicationProbe.h"
#include "Common/RecordingBackEnd.h"

#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Features/ColorRgb.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Features/SystemPalette.h"

#include "support/FakeUsbLibrary.h"
#include "support/ModuleWaiter.h"
#include "support/NotifyingModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Oru::DevireController;
using namespace std::chrono_literals;
using Features::ColorRgb;
using Features::SystemColor;
using Oru::DevireController::Sample::SimpleModuleSetup;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::NotifyingModule;
using Oru::Testing::WaitUntil;
using Level = oru::logging::ILogger::Level;

namespace {

ColorRgb Palette(SystemColor color)
{
    return Features::SystemPalette::GetInstance()[color];
}

// LED `led` of a type A module (group 0 holds the first five) in the last LED command it received.
std::optional<ColorRgb> LedOnWire(const NotifyingModule& module, int led)
{
    const std::vector<uint8_t> report = module.LastLedReport(led < 5 ? 0 : 1);
    const std::size_t offset = 3 + 3 * static_cast<std::size_t>(led < 5 ? led : led - 5);
    if (report.size() < offset + 3)
        return std::nullopt;
    return ColorRgb{report[offset], report[offset + 1], report[offset + 2]};
}

class SimpleApplicationTest : public testing::Test
{
protected:
    void SetUp() override { Sample::hasInputEvent.store(false); }

    void TearDown() override
    {
        setup.reset();
        EXPECT_EQ(0, library->OpenHandles());
        EXPECT_TRUE(library->Faults().empty());
    }

    // A type A module with firmware 1.2.16 and hardware version "B2".
    libusb_device* Add(const std::string& name)
    {
        auto record = Oru::Testing::PanelRecord(ModuleType::A_10Buttons, 14);
        // Patch first on the wire.
        record.softwareVersion[0] = 16;
        record.softwareVersion[1] = 2;
        record.softwareVersion[2] = 1;
        std::memcpy(record.hardwareVersion, "B2", 2);
        simulators[name] = std::make_shared<NotifyingModule>(record, 15);
        return library->AddDevice(FakeUsbLibrary::Module(name, "0x0000 TLI"), simulators[name]);
    }

    void Make()
    {
        setup = std::make_unique<Oru::Testing::SimpleProbe>(&logger, onInput);
        setup->library = library;
        setup->Start();
    }

    // The main loop's part, done here: after each raised input flag, `before`
    // sees the modules as the key handlers left them, then the setup writes.
    // Until `done` or five seconds.
    bool MainLoopUntil(const std::function<bool()>& done, const std::function<void()>& before = {})
    {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            if (Sample::TakeInputEvent(50ms)) {
                if (before)
                    before();
                setup->WriteModified();
            }
        }
        return true;
    }

    std::vector<std::string> Lines(const std::vector<std::string>& prefixes) const
    {
        std::vector<std::string> lines;
        for (const std::string& message : logger.MessagesAt(Level::Info)) {
            for (const std::string& prefix : prefixes) {
                if (message.rfind(prefix, 0) == 0) {
                    lines.push_back(message);
                    break;
                }
            }
        }
        return lines;
    }

    Features::ILedsFeature& Leds(std::size_t index) const
    {
        auto module = setup->_controller->at(static_cast<int>(index));
        return *module->Get<Features::ButtonsFeature>().GetLeds();
    }

    Oru::Testing::RecordingLogger& logger = Oru::Testing::InstallLogger();
    const SimpleModuleSetup::InputCallback onInput = &Sample::InputEvent;
    std::shared_ptr<FakeUsbLibrary> library = std::make_shared<FakeUsbLibrary>();
    std::map<std::string, std::shared_ptr<NotifyingModule>> simulators;
    std::unique_ptr<Oru::Testing::SimpleProbe> setup;
};

} // namespace

// Key 5's LED is White on the module after the press and Black after the
// release; the module thread only queues the change: the feature holds it
// only once the main loop's write has marked it.
TEST_F(SimpleApplicationTest, KeyLedIsMarkedAndWrittenByTheMainLoop)
{
    Add("a");
    Make();
    NotifyingModule& module = *simulators["a"];
    ASSERT_TRUE(WaitUntil([&] { return module.Notifying(); }));
    Features::ILedsFeature& leds = Leds(0);

    bool markedByTheModuleThread = false;
    module.SetKey(5, NotifyingModule::JustPressed);
    EXPECT_TRUE(MainLoopUntil([&] { return LedOnWire(module, 5) == Palette(SystemColor::White); },
                              [&] { markedByTheModuleThread |= leds.Is(5, SystemColor::White); }));
    EXPECT_FALSE(markedByTheModuleThread) << "the press was marked before a main-loop write";

    module.SetKey(5, NotifyingModule::JustReleased);
    EXPECT_TRUE(MainLoopUntil([&] { return LedOnWire(module, 5) == Palette(SystemColor::Black); },
                              [&] { markedByTheModuleThread |= !leds.Is(5, SystemColor::White); }));
    EXPECT_FALSE(markedByTheModuleThread) << "the release was marked before a main-loop write";
}

// Two modules pressed at the same moment: the loop writes once or twice, and both LEDs arrive.
TEST_F(SimpleApplicationTest, TwoModulesPressedAtOnceBothGetTheirLeds)
{
    Add("a");
    Add("b");
    Make();
    ASSERT_TRUE(WaitUntil([&] { return simulators["a"]->Notifying() && simulators["b"]->Notifying(); }));
    simulators["a"]->SetKey(6, NotifyingModule::JustPressed);
    simulators["b"]->SetKey(6, NotifyingModule::JustPressed);
    std::atomic<bool> stopped{false};
    std::thread main([&] { Sample::RunMainLoop(*setup, [&] { return stopped.load(); }); });
    const bool lit = WaitUntil([&] {
        return LedOnWire(*simulators["a"], 6) == Palette(SystemColor::White) &&
               LedOnWire(*simulators["b"], 6) == Palette(SystemColor::White);
    });
    stopped.store(true);
    main.join();
    EXPECT_TRUE(lit);
}

// The start callback logs the name with firmware major.minor.patch.0 and the hardware version.
TEST_F(SimpleApplicationTest, ReadyModuleLogsItsVersions)
{
    Add("a");
    Make();
    const std::string name = setup->_controller->at(0)->GetName();
    EXPECT_EQ((std::vector<std::string>{"Module " + name + " connected", name + " Captured",
                                        name + " - firmware ver.1.2.16.0 - hardware ver.B2"}),
              Lines({"Module ", name}));
}

// A module that leaves: its disconnected line, and its thread ends or is
// joined by the stop sequence, whose lines come in order.
TEST_F(SimpleApplicationTest, RemovedModuleIsLoggedAndTheStopSequenceRunsInOrder)
{
    libusb_device* const gone = Add("a");
    Add("b");
    Make();
    const std::string goneName = setup->_controller->at(0)->GetName();
    const std::string keptName = setup->_controller->at(1)->GetName();
    library->Unplug(gone);
    ASSERT_TRUE(WaitUntil([&] { return !Lines({"Module " + goneName + " disconnected"}).empty(); }));
    setup.reset();
    EXPECT_EQ((std::vector<std::string>{"Module " + goneName + " disconnected", "DESTRUCTOR BEGIN",
                                        "THREADS STOPPED", "Module " + keptName + " disconnected",
                                        "CONTROLLER FINALIZED", "CONTROLLER RESET", "BUS RESET", "DESTRUCTOR END"}),
              Lines({"DESTRUCTOR", "THREADS", "CONTROLLER", "BUS", "Module " + goneName + " disconnected",
                     "Module " + keptName + " disconnected"}));
}

// Without a bus Start throws "Missing Usb"; the stop sequence runs without threads.
TEST_F(SimpleApplicationTest, MissingBusThrowsAndTheStopSequenceRuns)
{
    setup = std::make_unique<Oru::Testing::SimpleProbe>(&logger, onInput);
    try {
        setup->Start();
        ADD_FAILURE() << "no exception";
    } catch (const DevireControllerException& e) {
        EXPECT_STREQ("Missing Usb", e.what());
    }
    setup.reset();
    EXPECT_EQ((std::vector<std::string>{"DESTRUCTOR BEGIN", "THREADS STOPPED", "CONTROLLER FINALIZED",
                                        "CONTROLLER RESET", "BUS RESET", "DESTRUCTOR END"}),
              Lines({"DESTRUCTOR", "THREADS", "CONTROLLER", "BUS"}));
}
