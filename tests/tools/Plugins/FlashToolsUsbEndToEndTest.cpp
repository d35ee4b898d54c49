// Skivel and Tarnwick on two modules of a controller over the USB bus, each module's flash simulated behind its endpoints.
#include "Skivel/Skivel.h"
#include "Tarnwick/Tarnwick.h"

#include "Oru/DevireController/Communication/IBus.h"
#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Features/Flash.h"
#include "Oru/DevireController/Module.h"
#include "Oru/Wy/Core/System/ConcurrentQueue.h"
#include "Oru/Wy/Core/System/Deadline.h"
#include "Oru/Wy/Core/Version.h"

#include "tools/Plugins/Skivel/TestPacks.h"

#include "support/FakeUsbLibrary.h"
#include "support/ModuleSimulator.h"
#include "support/ModuleWaiter.h"
#include "support/NotifyingModule.h"
#include "support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace Oru::DevireController;
using namespace Oru::Testing;
using Oru::DevireController::Communication::IBus;
using Oru::DevireController::Features::JobStatus;
using Oru::DevireController::Tools::Skivel;
using Oru::DevireController::Tools::Tarnwick;
using Oru::ResourcesLibrary::SkivelPack;
using Level = oru::logging::ILogger::Level;
using Oru::Wy::Core::ConcurrentQueue;

namespace {

// A module with keys and LEDs whose flash commands reach a simulated flash.
class FlashingModule : public NotifyingModule
{
public:
    using NotifyingModule::NotifyingModule;

    std::vector<Report> Receive(const Report& out) override
    {
        if (!out.empty() && out[0] == ModuleSimulator::FlashCommand)
            return flash.Answer(out.data(), out.size());
        return NotifyingModule::Receive(out);
    }

    ModuleSimulator flash;
};

struct PanelModule
{
    const char* device;
    const char* product;
    ModuleType type;
    uint8_t position;
    int keys;
};

// Two modules with an OLED, and with it a flash feature.
const std::array<PanelModule, 2> Panel{{
    {"a", "0x0000 TLI", ModuleType::A_10Buttons, 14, 15},
    {"b", "0x0002 TRI", ModuleType::B_7Buttons, 10, 12},
}};

} // namespace

// As a program runs it: one waiter thread per module, and a main loop that
// writes the modules' changes, which carries the flash jobs one packet per
// module and pass; the tools' reports come on the main loop's thread.
class FlashToolsUsbEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (std::size_t i = 0; i < Panel.size(); ++i) {
            simulators[i] = std::make_shared<FlashingModule>(PanelRecord(Panel[i].type, Panel[i].position), Panel[i].keys);
            library->AddDevice(FakeUsbLibrary::Module(Panel[i].device, Panel[i].product), simulators[i]);
        }
        bus = IBus::CreateUsb(0x04D8, 0xF04F, library);
        controller = IController::Create(nullptr, false, nullptr, Oru::Wy::Core::Version::Zero(),
                                         Oru::Wy::Core::Version::Zero());
        controller->Initialize(*bus);
        controller->Connected() += [this](const std::shared_ptr<Module>& module) {
            auto waiter = std::make_unique<ModuleWaiter>();
            waiter->module = module;
            ModuleWaiter* const raw = waiter.get();
            {
                std::lock_guard<std::mutex> lock(_mutex);
                _waiters.push_back(std::move(waiter));
            }
            // Waits too short for a notification poll, which would hold each pass's transfer back.
            raw->Start(20, [this](const std::shared_ptr<Module>& ready) { _handedOver.Push(ready); });
        };
        ASSERT_EQ(0, bus->Initialize());
        controller->Start();
        ASSERT_EQ(2, controller->GetModuleCount());
    }

    void TearDown() override
    {
        std::vector<ModuleWaiter*> waiters;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            for (const auto& waiter : _waiters)
                waiters.push_back(waiter.get());
        }
        for (ModuleWaiter* waiter : waiters)
            waiter->running.store(false);
        controller->Stop();
        for (ModuleWaiter* waiter : waiters) {
            waiter->thread.join();
            EXPECT_FALSE(waiter->failure) << "a waiter thread ended with an exception";
        }
        _waiters.clear();
        _handedOver.Clear();
        controller.reset();
        bus.reset();
        EXPECT_EQ(0, library->OpenHandles());
        EXPECT_EQ(std::vector<std::string>{}, library->Faults());
    }

    // The flash feature of the module that the simulator `index` stands behind.
    Features::Flash& FlashOf(std::size_t index)
    {
        const std::shared_ptr<Module> module = controller->at(static_cast<int>(index));
        return module->Get<Features::Flash>();
    }

    // The main loop: writes the changes and applies pending input until `done` holds, at most 20 seconds.
    bool RunMainLoopUntil(const std::function<bool()>& done)
    {
        const auto deadline = Oru::Wy::Core::DeadlineAfter(std::chrono::seconds(20));
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            controller->WriteModified();
            std::shared_ptr<Module> module;
            while (_handedOver.TryPop(module, std::chrono::milliseconds(0)))
                module->ProcessInputEvents();
        }
        return true;
    }

    // Which simulator stands behind the controller's module `index`.
    FlashingModule& SimulatorOf(std::size_t index)
    {
        const std::shared_ptr<Module> module = controller->at(static_cast<int>(index));
        return module->GetType() == Panel[0].type ? *simulators[0] : *simulators[1];
    }

    std::shared_ptr<FakeUsbLibrary> library = std::make_shared<FakeUsbLibrary>();
    std::array<std::shared_ptr<FlashingModule>, 2> simulators;
    std::unique_ptr<IBus> bus;
    std::unique_ptr<IController> controller;
    RecordingLogger logger{Level::Debug};

private:
    ConcurrentQueue<std::shared_ptr<Module>> _handedOver;
    // Guards the waiter list: the bus may report an arrival on a waiter thread.
    std::mutex _mutex;
    std::vector<std::unique_ptr<ModuleWaiter>> _waiters;
};

// A pack written by update on both modules at once reads back byte for byte; the validation of both then passes.
TEST_F(FlashToolsUsbEndToEndTest, PackWrittenOnTwoModulesReadsBackAndValidates)
{
    PackLayout layout;
    layout.iconsCount = 12;
    layout.screensCount = 1;
    const SkivelPack pack = MakePack(layout);

    std::atomic<int> ended{0};
    std::atomic<int> failed{0};
    std::array<std::unique_ptr<Skivel>, 2> skivels;
    for (std::size_t i = 0; i < 2; ++i) {
        skivels[i] = std::make_unique<Skivel>(
            "module" + std::to_string(i), FlashOf(i), pack,
            [&, i](JobStatus status) {
                failed += status == JobStatus::Success ? 0 : 1;
                ++ended;
                skivels[i].reset();
            },
            0, &logger);
        skivels[i]->Update();
    }
    ASSERT_TRUE(RunMainLoopUntil([&] { return ended == 2; }));
    EXPECT_EQ(0, failed.load());
    for (std::size_t i = 0; i < 2; ++i) {
        const ModuleSimulator& flash = SimulatorOf(i).flash;
        EXPECT_EQ(HeaderBytes(pack), flash.Read(1, 0, 4096)) << i;
        EXPECT_EQ(pack.IconSectors()[0], flash.Read(2, 0, 4096)) << i;
        EXPECT_EQ(pack.IconSectors()[1], flash.Read(3, 0, 4096)) << i;
        EXPECT_EQ(pack.ScreenSectors()[0], flash.Read(247, 0, 4096)) << i;
        EXPECT_EQ(pack.ScreenSectors()[1], flash.Read(248, 0, 4096)) << i;
    }

    std::atomic<int> validated{0};
    std::array<std::unique_ptr<Tarnwick>, 2> tarnwicks;
    for (std::size_t i = 0; i < 2; ++i) {
        tarnwicks[i] = std::make_unique<Tarnwick>("module" + std::to_string(i), FlashOf(i), [&, i] {
            ++validated;
            tarnwicks[i].reset();
        }, true, &logger);
        tarnwicks[i]->Validate();
    }
    ASSERT_TRUE(RunMainLoopUntil([&] { return validated == 2; }));
    EXPECT_EQ(std::vector<std::string>{}, logger.MessagesAt(Level::Error));
    for (std::size_t i = 0; i < 2; ++i) {
        for (const uint16_t sector : Tarnwick::DefaultSectors)
            EXPECT_EQ(0x7C25, SimulatorOf(i).flash.Crc(sector)) << i << " sector " << sector;
    }
}
