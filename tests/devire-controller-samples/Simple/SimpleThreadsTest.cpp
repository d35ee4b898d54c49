// The simple program's module threads against arrivals: modules plugged in all along while the stop sequence joins the threads.
#include "SimpleProbe.h"

#include "Simple/MainLoop.h"

#include "Common/ApplicationProbe.h"
#include "Common/RecordingBackEnd.h"

#include "support/FakeUsbLibrary.h"
#include "support/ModuleWaiter.h"
#include "support/NotifyingModule.h"
#include "support/StressSetting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

using namespace Oru::DevireController;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::NotifyingModule;
using Oru::Testing::PanelRecord;

// Each cycle a plugging thread offers new modules every few milliseconds
// (their arrivals reach the setup on its module threads) while this thread
// destroys the setup: no arrival may add a thread that StopThreads misses,
// the stop ends, and every device is closed.
TEST(SimpleThreadsTest, ArrivalsDuringTheStopStartNoThread)
{
    Oru::Testing::RecordingLogger& logger = Oru::Testing::InstallLogger();
    const Sample::SimpleModuleSetup::InputCallback onInput = &Sample::InputEvent;
    const int cycles = Oru::Testing::StressSetting("ORU_STRESS_CYCLES", 10);
    for (int cycle = 0; cycle < cycles; ++cycle) {
        const auto library = std::make_shared<FakeUsbLibrary>();
        for (const char* name : {"a", "b"}) {
            library->AddDevice(FakeUsbLibrary::Module(name, "0x0000 TLI"),
                               std::make_shared<NotifyingModule>(PanelRecord(ModuleType::A_10Buttons, 14), 15));
        }
        auto setup = std::make_unique<Oru::Testing::SimpleProbe>(&logger, onInput);
        setup->library = library;
        setup->Start();
        std::atomic<bool> plugging{true};
        std::atomic<int> plugged{0};
        std::thread plugger([&] {
            while (plugging.load()) {
                const int index = plugged.fetch_add(1);
                library->Plug(FakeUsbLibrary::Module("p" + std::to_string(index), "0x0000 TLI"),
                              std::make_shared<NotifyingModule>(PanelRecord(ModuleType::A_10Buttons, 14), 15));
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 7 * cycle));
        setup.reset();
        plugging.store(false);
        plugger.join();
        EXPECT_EQ(0, library->OpenHandles()) << "cycle " << cycle;
        EXPECT_TRUE(library->Faults().empty()) << "cycle " << cycle;
    }
    Sample::hasInputEvent.store(false);
}
