// The controller as a program runs it, over the USB bus and two simulated modules: key presses, LED writes, an unplug and the stop.
#include "Oru/DevireController/Controller/IController.h"

#include "Oru/DevireController/Communication/IBus.h"
#include "Oru/DevireController/Features/ColorRgb.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeyEventArgs.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/ModuleState.h"
#include "Oru/Wy/Core/System/ConcurrentQueue.h"
#include "Oru/Wy/Core/System/Deadline.h"
#include "Oru/Wy/Core/Version.h"

#include "support/FakeUsbLibrary.h"
#include "support/ModuleWaiter.h"
#include "support/NotifyingModule.h"

#include <gtest/gtest.h>

#include <QObject>

#include <array>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Oru::DevireController;
using Oru::DevireController::Communication::IBus;
using Oru::DevireController::Features::ColorRgb;
using Oru::DevireController::Features::ILedsFeature;
using Oru::DevireController::Features::KeyEventArgs;
using Oru::DevireController::Features::KeysFeature;
using Oru::DevireController::Features::KeyState;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::ModuleWaiter;
using Oru::Testing::PanelRecord;
using Oru::Testing::NotifyingModule;
using Oru::Wy::Core::ConcurrentQueue;

namespace {

using Report = std::vector<uint8_t>;

// Long enough for a notification poll: the module polls only while more
// than its period (50 ms) and 2 ms are left of a wait.
constexpr int WaitMilliseconds = 60;

struct PanelModule
{
    const char* device;
    const char* product;
    ModuleType type;
    uint8_t position;
    int keys;
};

// A 15-key type A module (top left) and a 12-key type B module (top right).
const std::array<PanelModule, 2> Panel{{
    {"a", "0x0000 TLI", ModuleType::A_10Buttons, 14, 15},
    {"b", "0x0002 TRI", ModuleType::B_7Buttons, 10, 12},
}};

// The LED command of one group, exactly as written: [00][group][3 x count] and the colours.
Report LedReport(uint8_t group, const std::vector<ColorRgb>& colors)
{
    Report report{0x00, group, static_cast<uint8_t>(3 * colors.size())};
    for (const ColorRgb& color : colors) {
        report.push_back(color.red);
        report.push_back(color.green);
        report.push_back(color.blue);
    }
    return report;
}

struct KeyEvent
{
    Module* module;
    int key;
    KeyState state;
    std::thread::id thread;
};

// Parameter: which of the two modules is unplugged mid-run.
class ControllerUsbEndToEndTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        for (std::size_t i = 0; i < Panel.size(); ++i) {
            simulators[i] = std::make_shared<NotifyingModule>(PanelRecord(Panel[i].type, Panel[i].position), Panel[i].keys);
            devices[i] = library->AddDevice(FakeUsbLibrary::Module(Panel[i].device, Panel[i].product), simulators[i]);
        }
        bus = IBus::CreateUsb(0x04D8, 0xF04F, library);
        controller = IController::Create(nullptr, false, nullptr, Oru::Wy::Core::Version::Zero(),
                                         Oru::Wy::Core::Version::Zero());
        controller->Initialize(*bus);
        controller->Connected() += [this](const std::shared_ptr<Module>& module) { OnConnected(module); };
        controller->Disconnected() += [this](const std::shared_ptr<Module>& module) {
            std::lock_guard<std::mutex> lock(_mutex);
            _disconnected.push_back(module.get());
            // A removed module's waits end at once; its waiter has nothing left to do.
            for (const auto& waiter : _waiters) {
                if (waiter->module == module)
                    waiter->running.store(false);
            }
        };
    }

    void TearDown() override
    {
        // Stopped as a program stops: the waiters are told to end, the
        // controller stops every module, then the waiters are joined.
        for (ModuleWaiter* waiter : Waiters())
            waiter->running.store(false);
        controller->Stop();
        for (ModuleWaiter* waiter : Waiters()) {
            waiter->thread.join();
            EXPECT_FALSE(waiter->failure) << "a waiter thread ended with an exception";
        }
        _waiters.clear();
        _handedOver.Clear();
        modules.fill(nullptr);
        // The modules go before the bus, and the bus before the library's checks.
        controller.reset();
        bus.reset();
        EXPECT_EQ(0, library->OpenHandles());
        EXPECT_EQ(std::vector<std::string>{}, library->Faults());
    }

    // The connected hook of the program, on the thread the bus reports on.
    void OnConnected(const std::shared_ptr<Module>& module)
    {
        for (std::size_t i = 0; i < Panel.size(); ++i) {
            if (module->HasDevice(devices[i]))
                modules[i] = module;
        }
        QObject::connect(
            &module->Get<KeysFeature>(), &KeysFeature::pressed, &_receiver,
            [this, raw = module.get()](const KeyEventArgs& args) {
                std::lock_guard<std::mutex> lock(_mutex);
                _presses.push_back({raw, args.key, args.state, std::this_thread::get_id()});
            },
            // Direct, so that a signal raised on a waiter thread shows up as such.
            Qt::DirectConnection);

        auto waiter = std::make_unique<ModuleWaiter>();
        waiter->module = module;
        ModuleWaiter* const raw = waiter.get();
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _waiters.push_back(std::move(waiter));
        }
        raw->Start(WaitMilliseconds, [this](const std::shared_ptr<Module>& ready) { _handedOver.Push(ready); });
    }

    // Plugs the panel in and starts it, as a program does after its set-up.
    void StartPanel()
    {
        ASSERT_EQ(0, bus->Initialize());
        controller->Start();
    }

    // The program's main loop: applies the input of every module a waiter
    // hands over on this thread, until `done` holds or five seconds passed.
    bool RunMainLoopUntil(const std::function<bool()>& done)
    {
        const auto deadline = Oru::Wy::Core::DeadlineAfter(std::chrono::seconds(5));
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::shared_ptr<Module> module;
            if (_handedOver.TryPop(module, std::chrono::milliseconds(5)))
                module->ProcessInputEvents();
        }
        return true;
    }

    // Presses a key on a simulator and runs the main loop until the press reached the handler.
    bool PressReachesHandler(std::size_t index, int key)
    {
        const std::size_t before = Presses().size();
        simulators[index]->SetKey(key, NotifyingModule::JustPressed);
        const bool reached = RunMainLoopUntil([&] { return Presses().size() > before; });
        // Released again, so that the next press of the key is news to the module.
        simulators[index]->SetKey(key, NotifyingModule::Released);
        return reached;
    }

    std::vector<KeyEvent> Presses() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _presses;
    }

    std::vector<Module*> DisconnectedModules() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _disconnected;
    }

    std::vector<ModuleWaiter*> Waiters() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        std::vector<ModuleWaiter*> waiters;
        for (const auto& waiter : _waiters)
            waiters.push_back(waiter.get());
        return waiters;
    }

    // Sets one LED on the main thread, writes, and returns what the module received for its group.
    Report WriteLed(std::size_t index, int led, ColorRgb color)
    {
        modules[index]->Get<ILedsFeature>().Set(led, color, color);
        controller->WriteModified();
        return simulators[index]->LastLedReport(led < 5 ? 0 : 1);
    }

    // The group report a module must receive with one LED lit and the others off.
    static Report ExpectedGroup(std::size_t index, int led, ColorRgb color)
    {
        const int masters = 5;
        const int count = led < masters ? masters : Panel[index].keys - masters;
        std::vector<ColorRgb> colors(static_cast<std::size_t>(count), ColorRgb{0, 0, 0});
        colors[static_cast<std::size_t>(led < masters ? led : led - masters)] = color;
        return LedReport(led < masters ? 0 : 1, colors);
    }

    const std::thread::id mainThread = std::this_thread::get_id();
    std::shared_ptr<FakeUsbLibrary> library = std::make_shared<FakeUsbLibrary>();
    std::array<std::shared_ptr<NotifyingModule>, 2> simulators;
    std::array<libusb_device*, 2> devices{};
    std::array<std::shared_ptr<Module>, 2> modules;
    std::unique_ptr<IBus> bus;
    std::unique_ptr<IController> controller;

private:
    QObject _receiver;
    ConcurrentQueue<std::shared_ptr<Module>> _handedOver;
    // Guards the records and the waiter list: the bus may report on a waiter thread.
    mutable std::mutex _mutex;
    std::vector<KeyEvent> _presses;
    std::vector<Module*> _disconnected;
    std::vector<std::unique_ptr<ModuleWaiter>> _waiters;
};

} // namespace

// Input that never leaves the waiter threads, output that never reaches the
// wire, and an unplug that takes the other module down with it.
TEST_P(ControllerUsbEndToEndTest, KeysAndLedsWorkOnBothModulesAndTheOtherOneSurvivesAnUnplug)
{
    StartPanel();

    // Both modules accepted, identified by their records and notifying.
    ASSERT_EQ(2, controller->GetModuleCount());
    for (std::size_t i = 0; i < Panel.size(); ++i) {
        ASSERT_TRUE(modules[i]) << Panel[i].device;
        EXPECT_EQ(ModuleState::Available, modules[i]->GetInformation()->GetState()) << Panel[i].device;
        EXPECT_EQ(Panel[i].type, modules[i]->GetType()) << Panel[i].device;
        EXPECT_EQ(Panel[i].keys, modules[i]->Get<KeysFeature>().GetCount()) << Panel[i].device;
        EXPECT_TRUE(simulators[i]->Notifying()) << Panel[i].device;
    }
    EXPECT_EQ(modules[0], controller->at(0));
    EXPECT_EQ(modules[1], controller->at(1));

    // A key of each group on each module reaches the handler on the main thread.
    const int keys[][2] = {{7, 2}, {1, 11}};
    for (std::size_t i = 0; i < Panel.size(); ++i) {
        for (const int key : keys[i]) {
            ASSERT_TRUE(PressReachesHandler(i, key)) << Panel[i].device << " key " << key;
            const KeyEvent press = Presses().back();
            EXPECT_EQ(modules[i].get(), press.module) << Panel[i].device << " key " << key;
            EXPECT_EQ(key, press.key) << Panel[i].device;
            EXPECT_EQ(KeyState::JustPressed, press.state) << Panel[i].device;
            EXPECT_EQ(mainThread, press.thread) << Panel[i].device << " key " << key;
        }
    }

    // An LED set on the main thread reaches its module with the next write.
    const ColorRgb orange{0xF0, 0x80, 0x10};
    EXPECT_EQ(ExpectedGroup(0, 8, orange), WriteLed(0, 8, orange));
    const ColorRgb teal{0x10, 0x90, 0x90};
    EXPECT_EQ(ExpectedGroup(1, 3, teal), WriteLed(1, 3, teal));

    const std::size_t gone = static_cast<std::size_t>(GetParam());
    const std::size_t kept = 1 - gone;
    Module* const goneModule = modules[gone].get();
    library->Unplug(devices[gone]);
    ASSERT_TRUE(RunMainLoopUntil([&] { return !DisconnectedModules().empty() && controller->GetModuleCount() == 1; }))
        << "the unplugged module is still listed";
    for (Module* module : DisconnectedModules())
        EXPECT_EQ(goneModule, module);
    EXPECT_EQ(modules[kept], controller->at(0));

    // The other module keeps working: input, and output through the controller.
    const int key = kept == 0 ? 13 : 4;
    ASSERT_TRUE(PressReachesHandler(kept, key));
    EXPECT_EQ(modules[kept].get(), Presses().back().module);
    EXPECT_EQ(key, Presses().back().key);
    EXPECT_EQ(mainThread, Presses().back().thread);
    const ColorRgb green{0x00, 0xC0, 0x20};
    const std::size_t before = simulators[gone]->LedReports().size();
    modules[kept]->Get<ILedsFeature>().SetAll(green, green);
    controller->WriteModified();
    const int masters = 5;
    EXPECT_EQ(LedReport(0, std::vector<ColorRgb>(masters, green)), simulators[kept]->LastLedReport(0));
    const std::vector<ColorRgb> rest(static_cast<std::size_t>(Panel[kept].keys - masters), green);
    EXPECT_EQ(LedReport(1, rest), simulators[kept]->LastLedReport(1));
    EXPECT_EQ(before, simulators[gone]->LedReports().size()) << "a write reached the unplugged module";
}

INSTANTIATE_TEST_SUITE_P(UnpluggedModule, ControllerUsbEndToEndTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "TypeA" : "TypeB");
                         });
