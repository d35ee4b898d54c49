// The stress program's threads under churn: modules unplugged and plugged again while the input and colour threads run and keys are pressed.
#include "StressProbe.h"

#include "Common/ApplicationProbe.h"
#include "Common/RecordingBackEnd.h"

#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Features/SystemPalette.h"

#include "support/FakeUsbLibrary.h"
#include "support/ModuleWaiter.h"
#include "support/NotifyingModule.h"
#include "support/StressSetting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Oru::DevireController;
using Features::SystemColor;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::LedOnWire;
using Oru::Testing::NotifyingModule;
using Oru::Testing::PanelRecord;
using Oru::Testing::WaitUntil;

namespace {

std::shared_ptr<NotifyingModule> Simulator()
{
    return std::make_shared<NotifyingModule>(PanelRecord(ModuleType::A_10Buttons, 14), 15);
}

} // namespace

// One module stays (libusb delivers hot-plug events inside its transfers);
// two others are replugged in turn, each cycle while a key of the staying
// module is pressed or released. Every arrival is recorded after the
// others, no record is dropped, the staying module's keys still light its
// LEDs, and the stop joins both threads and closes every device.
TEST(StressThreadsTest, ModulesReplugWhileBothThreadsRun)
{
    Oru::Testing::RecordingLogger& logger = Oru::Testing::InstallLogger();
    const auto library = std::make_shared<FakeUsbLibrary>();
    const auto anchor = Simulator();
    library->AddDevice(FakeUsbLibrary::Module("anchor", "0x0000 TLI"), anchor);
    std::vector<libusb_device*> devices;
    for (const char* name : {"r0", "r1"})
        devices.push_back(library->AddDevice(FakeUsbLibrary::Module(name, "0x0000 TLI"), Simulator()));

    auto stress = std::make_unique<Oru::Testing::StressProbe>(&logger);
    stress->library = library;
    stress->Start();
    ASSERT_EQ(3u, stress->Modules().size());
    ASSERT_TRUE(WaitUntil([&] { return anchor->Notifying(); }));

    const int cycles = Oru::Testing::StressSetting("ORU_STRESS_CYCLES", 10);
    for (int cycle = 0; cycle < cycles; ++cycle) {
        const std::size_t slot = static_cast<std::size_t>(cycle) % devices.size();
        anchor->SetKey(cycle % 5, cycle % 2 == 0 ? NotifyingModule::JustPressed : NotifyingModule::JustReleased);
        library->Unplug(devices[slot]);
        devices[slot] = library->Plug(
            FakeUsbLibrary::Module("p" + std::to_string(cycle), "0x0000 TLI"), Simulator());
        const std::size_t expected = 4u + static_cast<std::size_t>(cycle);
        ASSERT_TRUE(WaitUntil([&] { return stress->Modules().size() == expected; }))
            << "cycle " << cycle << ": " << stress->Modules().size() << " records";
    }

    const auto white = Features::SystemPalette::GetInstance()[SystemColor::White];
    anchor->SetKey(9, NotifyingModule::JustPressed);
    EXPECT_TRUE(WaitUntil([&] { return LedOnWire(*anchor, 9) == white; }));
    EXPECT_EQ(stress->Modules().at(0)->module->GetType(), ModuleType::A_10Buttons);
    stress.reset();
    EXPECT_EQ(0, library->OpenHandles());
    EXPECT_TRUE(library->Faults().empty());
}
