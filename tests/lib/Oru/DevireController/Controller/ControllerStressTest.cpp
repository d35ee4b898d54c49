// Unplugs and replugs modules while the main loop writes: the controller over the scripted USB library, five notifying modules, a waiter thread each.
#include "Oru/DevireController/Controller/IController.h"

#include "Oru/DevireController/Communication/IBus.h"
#include "Oru/DevireController/Features/ColorRgb.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeyEventArgs.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/KeyNames.h"
#include "Oru/DevireController/TestDriver/Operations/Modules.h"
#include "Oru/DevireController/TestDriver/tools/CommandManager/CommandManager.h"
#include "Oru/Wy/Core/Network/IWebSocketSender.h"
#include "Oru/Wy/Core/System/ConcurrentQueue.h"
#include "Oru/Wy/Core/Version.h"

#include "support/FakeUsbLibrary.h"
#include "support/LoopbackHttpClient.h"
#include "support/ModuleWaiter.h"
#include "support/OsVersionFile.h"
#include "support/NotifyingModule.h"
#include "support/StressSetting.h"
#include "support/WebServerUnderTest.h"

#include <gtest/gtest.h>

#include <QObject>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Oru::DevireController;
using Oru::DevireController::Communication::IBus;
using Oru::DevireController::Features::ColorRgb;
using Oru::DevireController::Features::ILedsFeature;
using Oru::DevireController::Features::KeyEventArgs;
using Oru::DevireController::Features::KeysFeature;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::ModuleWaiter;
using Oru::Testing::PanelRecord;
using Oru::Testing::NotifyingModule;
using Oru::Wy::Core::ConcurrentQueue;
using namespace std::chrono_literals;

namespace {

// The notification period the modules are set to, and a wait long enough
// for one poll: the module polls only while more than its period and 2 ms
// are left of a wait.
constexpr uint16_t NotificationPeriod = 10;
constexpr int WaitMilliseconds = 20;

using Oru::Testing::StressSetting;

struct PanelModule
{
    const char* product;
    ModuleType type;
    uint8_t position;
    int keys;
};

const std::array<PanelModule, 5> Panel{{
    {"0x0000 TLI", ModuleType::A_10Buttons, 14, 15},
    {"0x0002 TRI", ModuleType::B_7Buttons, 10, 12},
    {"0x0000 BLI", ModuleType::A_10Buttons, 6, 15},
    {"0x0002 BRI", ModuleType::B_7Buttons, 2, 12},
    {"0x0000 TLE", ModuleType::A_10Buttons, 12, 15},
}};

// Counts the command thread's events; their text is the command tests' business.
class CountingSender : public Oru::Wy::Core::IWebSocketSender
{
public:
    void Send(const std::string& /*route*/, const std::string& /*message*/) override { ++events; }

    std::atomic<int> events{0};
};

// One plugged device of a panel slot and what the program knows of it.
struct Plugged
{
    std::size_t slot = 0;
    libusb_device* device = nullptr;
    std::shared_ptr<NotifyingModule> simulator;
};

class ControllerStressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (std::size_t slot = 0; slot < Panel.size(); ++slot)
            _plugged.push_back(Make(slot, false));
        bus = IBus::CreateUsb(0x04D8, 0xF04F, library);
        if (testDriverMode) {
            web = std::make_unique<Oru::Testing::WebServerUnderTest>();
            // The server stays the fixture's; the controller borrows it.
            server = std::shared_ptr<Communication::IWebServer>(web->server.get(), [](Communication::IWebServer*) {});
        }
        controller = IController::Create(nullptr, testDriverMode, server, Oru::Wy::Core::Version::Zero(),
                                         Oru::Wy::Core::Version::Zero());
        controller->ProtectedInitialize(*bus, {}, {}, [this](const std::shared_ptr<Module>& module) {
            controller->DefaultConfigure(module);
            module->Get<KeysFeature>().SetNotificationPeriod(NotificationPeriod);
        });
        controller->Connected() += [this](const std::shared_ptr<Module>& module) { OnConnected(module); };
        controller->Disconnected() += [this](const std::shared_ptr<Module>& module) { OnDisconnected(module); };
        // The test driver's command thread presses keys of listed modules all along.
        lookup = std::make_unique<Modules>(*controller);
        commands = std::make_unique<CommandManager>(sender, *lookup, nullptr);
        _watchdog = std::thread([this] { Watch(); });
    }

    void TearDown() override
    {
        {
            std::lock_guard<std::mutex> lock(_watchMutex);
            _watching = false;
        }
        _watchWake.notify_all();
        _watchdog.join();

        commands.reset();
        for (ModuleWaiter* waiter : Waiters())
            waiter->running.store(false);
        controller->Stop();
        for (ModuleWaiter* waiter : Waiters()) {
            if (waiter->thread.joinable())
                waiter->thread.join();
            EXPECT_FALSE(waiter->failure) << "a waiter thread ended with an exception";
        }
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _waiters.clear();
            _connected.clear();
        }
        _handedOver.Clear();
        controller.reset();
        bus.reset();
        server.reset();
        web.reset();
        EXPECT_EQ(0, library->OpenHandles());
        EXPECT_EQ(std::vector<std::string>{}, library->Faults());
    }

    Plugged Make(std::size_t slot, bool hotPlug)
    {
        Plugged plugged;
        plugged.slot = slot;
        plugged.simulator = std::make_shared<NotifyingModule>(PanelRecord(Panel[slot].type, Panel[slot].position), Panel[slot].keys);
        const std::string name = std::to_string(slot) + "." + std::to_string(_serial++);
        FakeUsbLibrary::Device device = FakeUsbLibrary::Module(name, Panel[slot].product);
        plugged.device = hotPlug ? library->Plug(std::move(device), plugged.simulator)
                                 : library->AddDevice(std::move(device), plugged.simulator);
        return plugged;
    }

    // The program's connected hook, on the thread the bus reports on.
    void OnConnected(const std::shared_ptr<Module>& module)
    {
        QObject::connect(
            &module->Get<KeysFeature>(), &KeysFeature::pressed, &_receiver,
            [this, raw = module.get()](const KeyEventArgs& args) {
                // The command thread's presses are counted apart from the modules' own.
                if (std::this_thread::get_id() != _mainThread) {
                    ++injectedPresses;
                    return;
                }
                std::lock_guard<std::mutex> lock(_mutex);
                _presses.push_back({raw, args.key, std::this_thread::get_id()});
            },
            Qt::DirectConnection);

        auto waiter = std::make_unique<ModuleWaiter>();
        waiter->module = module;
        ModuleWaiter* const raw = waiter.get();
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _waiters.push_back(std::move(waiter));
            _connected.push_back(module);
        }
        raw->Start(WaitMilliseconds, [this](const std::shared_ptr<Module>& ready) { _handedOver.Push(ready); });
    }

    // A removed module's waits end at once: its waiter has nothing left to do.
    void OnDisconnected(const std::shared_ptr<Module>& module)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (const auto& waiter : _waiters) {
            if (waiter->module == module)
                waiter->running.store(false);
        }
    }

    // The connected module of a device, once the controller announced it.
    std::shared_ptr<Module> ConnectedModule(libusb_device* device) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (const auto& module : _connected) {
            if (module->HasDevice(device))
                return module;
        }
        return nullptr;
    }

    bool Listed(const std::shared_ptr<Module>& module) const
    {
        for (const std::shared_ptr<Module>& listed : *controller) {
            if (listed == module)
                return true;
        }
        return false;
    }

    std::vector<ModuleWaiter*> Waiters() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        std::vector<ModuleWaiter*> waiters;
        for (const auto& waiter : _waiters)
            waiters.push_back(waiter.get());
        return waiters;
    }

    std::size_t PressCount() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _presses.size();
    }

    // Joins the waiters of removed modules and forgets their modules.
    void ReapWaiters()
    {
        std::vector<std::unique_ptr<ModuleWaiter>> ended;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            for (auto it = _waiters.begin(); it != _waiters.end();) {
                if (!(*it)->running.load()) {
                    ended.push_back(std::move(*it));
                    it = _waiters.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (const auto& waiter : ended) {
            waiter->thread.join();
            EXPECT_FALSE(waiter->failure) << "a waiter thread ended with an exception";
            std::lock_guard<std::mutex> lock(_mutex);
            for (auto it = _connected.begin(); it != _connected.end(); ++it) {
                if (*it == waiter->module) {
                    _connected.erase(it);
                    break;
                }
            }
        }
    }

    // One pass of the program's main loop: the input handed over, an LED on
    // every listed module, and the write pass.
    void Pass()
    {
        Stage("input");
        std::shared_ptr<Module> handed;
        while (_handedOver.TryPop(handed, 0ms))
            handed->ProcessInputEvents();
        Stage("leds");
        ++_pass;
        const ColorRgb color{static_cast<uint8_t>(_pass), 0x40, static_cast<uint8_t>(0xFF - _pass)};
        for (const std::shared_ptr<Module>& module : *controller) {
            if (module->Has<ILedsFeature>())
                module->Get<ILedsFeature>().Set(static_cast<int>(_pass % 10), color, color);
        }
        // A short injected press of the first listed module's fourth key now and then.
        if (_pass % 10 == 0) {
            std::shared_ptr<Module> first;
            for (const std::shared_ptr<Module>& listed : *controller) {
                first = listed;
                break;
            }
            if (first) {
                Json::Value value;
                value["inputKey"] = GetKeyName(*first, 3);
                value["duration"] = 2;
                value["delay"] = 1;
                commands->AddCommandToQueue(Command{static_cast<int>(_pass), value});
            }
        }
        Stage("WriteModified");
        controller->WriteModified();
        Stage("pass done");
        _progress.fetch_add(1);
        std::this_thread::sleep_for(1ms);
    }

    // Runs passes until `done` holds; false after `limit` passes.
    bool RunUntil(const std::function<bool()>& done, int limit = 2000)
    {
        for (int pass = 0; pass < limit; ++pass) {
            if (done())
                return true;
            Pass();
        }
        return done();
    }

    void Stage(const char* stage)
    {
        std::lock_guard<std::mutex> lock(_watchMutex);
        _stage = stage;
    }

    // Fails the run when the main loop makes no progress for the stall limit,
    // with what each module and waiter was doing.
    void Watch()
    {
        const auto limit = std::chrono::seconds(StressSetting("ORU_STRESS_STALL_SECONDS", 10));
        int seen = _progress.load();
        auto last = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(_watchMutex);
        while (_watching) {
            _watchWake.wait_for(lock, 100ms);
            const int now = _progress.load();
            if (now != seen) {
                seen = now;
                last = std::chrono::steady_clock::now();
                continue;
            }
            if (_watching && std::chrono::steady_clock::now() - last > limit) {
                std::fprintf(stderr, "ControllerStressTest: the main loop stalled in \"%s\"\n%s", _stage.c_str(),
                             Dump().c_str());
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    std::string Dump() const
    {
        std::ostringstream text;
        std::lock_guard<std::mutex> lock(_mutex);
        for (const auto& waiter : _waiters) {
            const Module& module = *waiter->module;
            text << "  " << module.GetName() << ": waiter " << (waiter->running.load() ? "running" : "ended")
                 << ", tasks queued " << module.TaskQueueSize() << " of " << module.TotalTaskCounter()
                 << ", input events queued " << module.InputEventQueueSize() << " of "
                 << module.TotalInputEventCounter() << '\n';
        }
        return text.str();
    }

    // Set by a fixture that runs the controller in test-driver mode on a loopback server.
    bool testDriverMode = false;
    std::unique_ptr<Oru::Testing::WebServerUnderTest> web;
    std::shared_ptr<Communication::IWebServer> server;
    std::shared_ptr<FakeUsbLibrary> library = std::make_shared<FakeUsbLibrary>();
    std::unique_ptr<IBus> bus;
    std::unique_ptr<IController> controller;
    std::unique_ptr<Modules> lookup;
    CountingSender sender;
    std::unique_ptr<CommandManager> commands;
    std::atomic<int> injectedPresses{0};
    std::vector<Plugged> _plugged;

private:
    struct Press
    {
        Module* module;
        int key;
        std::thread::id thread;
    };

    const std::thread::id _mainThread = std::this_thread::get_id();
    QObject _receiver;
    ConcurrentQueue<std::shared_ptr<Module>> _handedOver;
    int _serial = 0;
    unsigned _pass = 0;
    std::atomic<int> _progress{0};

    // Guards the records below: the bus reports on waiter threads.
    mutable std::mutex _mutex;
    std::vector<std::unique_ptr<ModuleWaiter>> _waiters;
    std::vector<std::shared_ptr<Module>> _connected;
    std::vector<Press> _presses;

    // Guards the watchdog's stop flag and the main loop's stage.
    std::mutex _watchMutex;
    std::condition_variable _watchWake;
    bool _watching = true;
    std::string _stage = "start";
    std::thread _watchdog;

protected:
    // A key press on the device's simulator reaches the handler on the main thread.
    bool PressReachesMainThread(const Plugged& plugged, int key)
    {
        const std::size_t before = PressCount();
        plugged.simulator->SetKey(key, NotifyingModule::JustPressed);
        const bool reached = RunUntil([&] { return PressCount() > before; });
        plugged.simulator->SetKey(key, NotifyingModule::Released);
        if (!reached)
            return false;
        std::lock_guard<std::mutex> lock(_mutex);
        return _presses.back().thread == std::this_thread::get_id();
    }

    // One cycle of the panel: 1 to 3 distinct modules leave and come back as
    // new devices, and each is started again; false when a module is not
    // listed again. With `checkPresses` a key of each must reach the main thread.
    ::testing::AssertionResult Replug(std::mt19937& random, int cycle, bool checkPresses)
    {
        std::vector<std::size_t> order(_plugged.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        order.resize(1 + random() % 3);

        std::vector<std::shared_ptr<Module>> leaving;
        for (const std::size_t index : order) {
            const std::shared_ptr<Module> module = ConnectedModule(_plugged[index].device);
            if (!module)
                return ::testing::AssertionFailure() << "cycle " << cycle << " slot " << index << " not connected";
            leaving.push_back(module);
            library->Unplug(_plugged[index].device);
        }
        if (!RunUntil([&] {
                for (const auto& module : leaving) {
                    if (Listed(module))
                        return false;
                }
                return true;
            }))
            return ::testing::AssertionFailure() << "cycle " << cycle << ": an unplugged module stays listed";
        leaving.clear();
        ReapWaiters();

        for (const std::size_t index : order)
            _plugged[index] = Make(_plugged[index].slot, true);
        for (const std::size_t index : order) {
            std::shared_ptr<Module> module;
            if (!RunUntil([&] { return (module = ConnectedModule(_plugged[index].device)) != nullptr; }))
                return ::testing::AssertionFailure() << "cycle " << cycle << ": a replugged module was not connected";
            if (!Listed(module))
                return ::testing::AssertionFailure() << "cycle " << cycle << ": a replugged module is not listed";
            // Started by the write passes, as a module arriving while the controller runs.
            if (!RunUntil([&] { return module->GetRunState() == Module::Started; }))
                return ::testing::AssertionFailure() << "cycle " << cycle << ": a replugged module was not started";
            if (!checkPresses)
                continue;
            const int key = static_cast<int>(random() % static_cast<unsigned>(Panel[_plugged[index].slot].keys));
            if (!PressReachesMainThread(_plugged[index], key))
                return ::testing::AssertionFailure() << "cycle " << cycle << ": a key of " << module->GetName()
                                                     << " did not reach the main thread";
        }
        if (controller->GetModuleCount() != static_cast<int>(Panel.size()))
            return ::testing::AssertionFailure() << "cycle " << cycle << ": " << controller->GetModuleCount()
                                                 << " modules listed";
        return ::testing::AssertionSuccess();
    }
};

// The same panel with the controller in test-driver mode on a loopback server.
class ControllerStressTestDriverTest : public ControllerStressTest
{
protected:
    ControllerStressTestDriverTest() { testDriverMode = true; }

    // The controller's public web services read it.
    Oru::Testing::OsVersionFile osVersion;
};

} // namespace

// Removals that land between a write pass's state check and its queued
// writes, arrivals while the main loop walks the features, and the waiters'
// dispatch of a module being torn down: the main loop never stalls, every
// replugged module is listed again and its keys reach the main thread.
TEST_F(ControllerStressTest, UnplugAndReplugWhileTheMainLoopWrites)
{
    ASSERT_EQ(0, bus->Initialize());
    controller->Start();
    ASSERT_EQ(static_cast<int>(Panel.size()), controller->GetModuleCount());

    std::mt19937 random(20261219);
    const int cycles = StressSetting("ORU_STRESS_CYCLES", 100);
    for (int cycle = 0; cycle < cycles; ++cycle)
        ASSERT_TRUE(Replug(random, cycle, true));
    EXPECT_GT(sender.events.load(), 0) << "the command thread reported no command";
    EXPECT_GT(injectedPresses.load(), 0) << "no injected press reached a module";
}

// "/controller/auto" switches the mode from web-server workers, which switch
// every listed module's notifications, while modules come and go and the
// main loop writes (each write reporting changed buttons to the test driver
// of the moment): the main loop never stalls, and once the switching ends
// with the mode off, keys of replugged modules reach the main thread again.
TEST_F(ControllerStressTestDriverTest, SwitchingTestDriverModeWhileModulesComeAndGo)
{
    ASSERT_EQ(0, bus->Initialize());
    controller->Start();
    const int port = web->Port();
    std::atomic<bool> switching{true};
    std::atomic<int> switches{0};
    std::thread switcher([&] {
        for (int round = 0; switching.load(); ++round) {
            // A switch that meets a module going away answers the module's error; both are fine here.
            Oru::Testing::HttpRequest(port, "PATCH", round % 2 == 0 ? "/controller/auto?off" : "/controller/auto?on");
            Oru::Testing::HttpRequest(port, "POST", "/controller/input/key?Menu");
            ++switches;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    std::mt19937 random(20261220);
    const int cycles = std::max(1, StressSetting("ORU_STRESS_CYCLES", 100) / 4);
    for (int cycle = 0; cycle < cycles && !HasFatalFailure(); ++cycle)
        EXPECT_TRUE(Replug(random, cycle, false));
    switching = false;
    switcher.join();
    EXPECT_GT(switches.load(), 0);

    const auto off = Oru::Testing::ParseAnswer(Oru::Testing::HttpRequest(port, "PATCH", "/controller/auto?off"));
    EXPECT_EQ("OK", off.body);
    EXPECT_TRUE(Replug(random, cycles, true));
}
