// The stress program in-process over the scripted USB bus: key LEDs and icons reaching the modules, recording and sweeping, removals, late arrivals, the stop sequence; the test drives the passes unless the threads run.
#include "StressProbe.h"

#include "Common/RecordingBackEnd.h"

#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/Features/ColorRgb.h"
#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LedsFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Features/SystemPalette.h"

#include "support/FakeUsbLibrary.h"
#include "support/ModuleWaiter.h"
#include "support/NotifyingModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Oru::DevireController;
using Features::ColorRgb;
using Features::SystemColor;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::LedOnWire;
using Oru::Testing::NotifyingModule;
using Oru::Testing::PanelRecord;
using Level = oru::logging::ILogger::Level;

namespace {

ColorRgb Palette(SystemColor color)
{
    return Features::SystemPalette::GetInstance()[color];
}

class StressApplicationTest : public testing::Test
{
protected:
    void TearDown() override
    {
        stress.reset();
        EXPECT_EQ(0, library->OpenHandles());
        EXPECT_TRUE(library->Faults().empty());
    }

    libusb_device* Add(const std::string& name)
    {
        simulators[name] = std::make_shared<NotifyingModule>(PanelRecord(ModuleType::A_10Buttons, 14), 15);
        return library->AddDevice(FakeUsbLibrary::Module(name, "0x0000 TLI"), simulators[name]);
    }

    // The program started on the scripted library; without `threads` this thread drives the passes.
    void Make(bool threads)
    {
        stress = std::make_unique<Oru::Testing::StressProbe>(&logger);
        stress->library = library;
        stress->threads = threads;
        stress->Start();
    }

    // Input passes until `done`, at most 25 (each waits up to 200 ms per module).
    bool PassUntil(const std::function<bool()>& done)
    {
        for (int pass = 0; pass < 25 && !done(); ++pass)
            stress->InputPass();
        return done();
    }

    // The Info lines that start with one of `prefixes`, in order.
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

    Oru::Testing::RecordingLogger& logger = Oru::Testing::InstallLogger();
    std::shared_ptr<FakeUsbLibrary> library = std::make_shared<FakeUsbLibrary>();
    std::map<std::string, std::shared_ptr<NotifyingModule>> simulators;
    std::unique_ptr<Oru::Testing::StressProbe> stress;
};

} // namespace

// Key 3 lights its LED White on the module; after a sweep of the 15 LEDs to
// Black and one Red step, its release writes the sweep's Red.
TEST_F(StressApplicationTest, KeyLedReachesTheModuleWhiteThenInTheSweepColour)
{
    Add("a");
    Make(false);
    NotifyingModule& module = *simulators["a"];
    ASSERT_TRUE(PassUntil([&] { return module.Notifying(); }));
    module.SetKey(3, NotifyingModule::JustPressed);
    EXPECT_TRUE(PassUntil([&] { return LedOnWire(module, 3) == Palette(SystemColor::White); }));
    for (int step = 0; step < 16; ++step)
        stress->ColorPass();
    ASSERT_EQ(static_cast<int>(SystemColor::Red), stress->Modules().at(0)->color);
    module.SetKey(3, NotifyingModule::JustReleased);
    EXPECT_TRUE(PassUntil([&] { return LedOnWire(module, 3) == Palette(SystemColor::Red); }));
    EXPECT_EQ(Palette(SystemColor::Red), LedOnWire(module, 0)) << "the sweep's red step";
}

// Each press of a key with an icon toggles the bottom icon of its button;
// the second press gives the first icon back.
TEST_F(StressApplicationTest, IconKeyPressesToggleTheBottomIcon)
{
    Add("a");
    Make(false);
    NotifyingModule& module = *simulators["a"];
    const std::shared_ptr<Module> listed = stress->Modules().at(0)->module;
    auto& oled = listed->Get<Features::OledFeature>();
    ASSERT_TRUE(PassUntil([&] { return module.Notifying(); }));
    const std::vector<uint16_t> legacy = oled.GetIcons();
    module.SetKey(7, NotifyingModule::JustPressed);
    EXPECT_TRUE(PassUntil([&] { return oled.GetIcons() != legacy; }));
    const std::vector<uint16_t> toggled = oled.GetIcons();
    std::vector<std::size_t> changed;
    for (std::size_t slot = 0; slot < legacy.size() && slot < toggled.size(); ++slot) {
        if (legacy[slot] != toggled[slot])
            changed.push_back(slot);
    }
    ASSERT_EQ(1u, changed.size()) << "one icon toggles";
    EXPECT_EQ(1u, changed[0] % 2) << "a bottom icon (odd slot) toggles";
    module.SetKey(7, NotifyingModule::JustReleased);
    EXPECT_TRUE(PassUntil([&] { return LedOnWire(module, 7) == Palette(SystemColor::Black); }));
    EXPECT_EQ(toggled, oled.GetIcons()) << "a release toggles nothing";
    module.SetKey(7, NotifyingModule::JustPressed);
    EXPECT_TRUE(PassUntil([&] { return oled.GetIcons() == legacy; }));
}

// An OLED with fewer slots than the layout: the connected callback logs the
// precondition instead of throwing into the bus; the module is started,
// recorded and swept.
TEST_F(StressApplicationTest, ModuleWithAShortOledIsRecordedAndSwept)
{
    Add("a");
    auto oled = std::make_shared<Features::OledFeature>(4, 0);
    auto leds = std::make_shared<Features::LedsFeature>(Features::SystemPalette::GetInstance(), 15, 15);
    stress = std::make_unique<Oru::Testing::StressProbe>(&logger);
    stress->library = library;
    stress->threads = false;
    stress->configure = [&](const std::shared_ptr<Module>& module) {
        module->AddFeature(std::make_shared<Features::IconButtonsFeature>(
            std::make_shared<Features::KeysFeature>(15), leds, oled));
        module->AddFeature(leds);
        module->AddFeature(oled);
        stress->_controller->DefaultConfigure(module);
    };
    ASSERT_NO_THROW(stress->Start());
    ASSERT_EQ(1u, stress->Modules().size());
    EXPECT_EQ(Module::Started, stress->Modules()[0]->module->GetRunState());
    leds->SetAll(SystemColor::White);
    stress->ColorPass();
    EXPECT_TRUE(leds->Is(0, SystemColor::Black));
    EXPECT_TRUE(leds->Is(1, SystemColor::White));
    const auto messages = logger.Messages();
    EXPECT_NE(messages.end(), std::find_if(messages.begin(), messages.end(), [](const std::string& m) {
                  return m.find("PreCondition iconCount <= GetIconCount()") != std::string::npos;
              }));
}

// The connected and disconnected lines; a module that leaves keeps its record,
// and the passes go on over it.
TEST_F(StressApplicationTest, RemovedModuleIsLoggedAndKeepsItsRecord)
{
    libusb_device* const device = Add("a");
    Make(false);
    const std::string name = stress->Modules().at(0)->module->GetName();
    EXPECT_EQ((std::vector<std::string>{"Module " + name + " connected", name + " Captured"}),
              Lines({"Module ", name + " Captured"}));
    library->Unplug(device);
    EXPECT_TRUE(PassUntil([&] { return Lines({"Module "}).size() == 2; }));
    EXPECT_EQ("Module " + name + " disconnected", Lines({"Module "}).back());
    EXPECT_EQ(1u, stress->Modules().size());
    stress->ColorPass();
    stress->InputPass();
}

// A module plugged in while the program runs is recorded from the input
// pass's transfer, after the ones already there.
TEST_F(StressApplicationTest, LateArrivalIsRecordedAfterTheOthers)
{
    Add("a");
    Make(false);
    simulators["b"] = std::make_shared<NotifyingModule>(PanelRecord(ModuleType::B_7Buttons, 10), 12);
    library->Plug(FakeUsbLibrary::Module("b", "0x0002 TRI"), simulators["b"]);
    EXPECT_TRUE(PassUntil([&] { return stress->Modules().size() == 2; }));
    EXPECT_EQ(ModuleType::B_7Buttons, stress->Modules().at(1)->module->GetType());
    EXPECT_EQ(12, stress->Modules().at(1)->ledCount);
}

// The stop sequence of a running program: its five lines, the module's
// disconnected line from the controller's finalisation between 2 and 3.
TEST_F(StressApplicationTest, StopSequenceLogsItsLinesInOrder)
{
    Add("a");
    Make(true);
    const std::string name = stress->Modules().at(0)->module->GetName();
    stress.reset();
    EXPECT_EQ((std::vector<std::string>{"DESTRUCTOR 1", "DESTRUCTOR 2", "Module " + name + " disconnected",
                                        "DESTRUCTOR 3", "DESTRUCTOR 4", "DESTRUCTOR 5"}),
              Lines({"DESTRUCTOR", "Module " + name + " disconnected"}));
}

// No module: both threads run (the input thread writes back to back) until
// the stop sequence, which logs its five lines.
TEST_F(StressApplicationTest, WithoutModulesTheThreadsRunUntilTheStop)
{
    Make(true);
    EXPECT_TRUE(stress->Modules().empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stress.reset();
    EXPECT_EQ((std::vector<std::string>{"DESTRUCTOR 1", "DESTRUCTOR 2", "DESTRUCTOR 3", "DESTRUCTOR 4",
                                        "DESTRUCTOR 5"}),
              Lines({"DESTRUCTOR", "Module "}));
}

// Without a bus Start throws "Missing Usb" before any thread exists, and the
// stop sequence still runs.
TEST_F(StressApplicationTest, MissingBusThrowsAndTheStopSequenceRuns)
{
    stress = std::make_unique<Oru::Testing::StressProbe>(&logger);
    try {
        stress->Start();
        ADD_FAILURE() << "no exception";
    } catch (const DevireControllerException& e) {
        EXPECT_STREQ("Missing Usb", e.what());
    }
    stress.reset();
    EXPECT_EQ((std::vector<std::string>{"DESTRUCTOR 1", "DESTRUCTOR 2", "DESTRUCTOR 3", "DESTRUCTOR 4",
                                        "DESTRUCTOR 5"}),
              Lines({"DESTRUCTOR"}));
}
