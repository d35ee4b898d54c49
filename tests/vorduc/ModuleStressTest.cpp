// Readers at work while the main thread sends to the same modules and the stand-in replugs them.
#include "FakeModuleBus.h"
#include "ModuleFixture.h"

#include "vorduc/Flash.h"
#include "vorduc/ModuleService.h"
#include "vorduc/OledValidation.h"

#include <chrono>
#include <iostream>
#include <sstream>
#include <thread>

namespace Oru::Testing {
namespace {

using DevireController::Vorduc::Flash;
using DevireController::Vorduc::Led;
using DevireController::Vorduc::Module;
using DevireController::Vorduc::ModuleMode;
using DevireController::Vorduc::ModuleService;
using DevireController::Vorduc::ModuleType;
using DevireController::Vorduc::OledValidation;
using DevireController::Vorduc::UsbHandle;

TEST(ModuleStressTest, ReadersSendersAndReplugsEndWithStop)
{
    Module::pauses = false;
    constexpr int Modules = 3;
    std::atomic<bool> stop{false};
    std::vector<std::shared_ptr<FakeModuleUsb>> usbs;
    std::vector<std::unique_ptr<Module>> modules;
    std::atomic<int> events{0};
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < Modules; ++i) {
        usbs.push_back(std::make_shared<FakeModuleUsb>());
        modules.push_back(std::make_unique<Module>(usbs[i], *usbs[i]->Device(), stop, ModuleMode::Test));
        modules[i]->_onChange = [&](Module&, int, uint8_t) { ++events; };
        modules[i]->StartReader(20);
    }

    std::thread feeder([&] {
        uint8_t counter = 0;
        while (!stop) {
            ++counter;
            for (auto& usb : usbs)
                usb->Queue(FakeModuleUsb::Notification(counter, counter));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::thread replugger([&] {
        int round = 0;
        while (!stop) {
            const int i = round++ % Modules;
            usbs[i]->SetGone(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            usbs[i]->SetGone(false);
            libusb_device_handle* raw = nullptr;
            usbs[i]->Open(usbs[i]->Device(), &raw);
            modules[i]->Connect(UsbHandle(usbs[i], raw), 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::thread timer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        stop = true;
    });

    std::vector<uint8_t> data(300, 0x5A);
    for (int pass = 0; !stop; ++pass) {
        for (auto& m : modules) {
            m->_led.Set(pass % Led::Count, static_cast<uint8_t>(pass), 0, 0);
            m->_oled.SetIcon(pass % 20, static_cast<uint16_t>(pass));
            Flash(*m).Write(1, 0, data.data(), static_cast<uint32_t>(data.size()));
            std::ostringstream id;
            m->LogId(id);
        }
    }
    for (auto& m : modules)
        m->Wait();
    timer.join();
    replugger.join();
    feeder.join();
    ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    modules.clear();
    for (auto& usb : usbs)
        EXPECT_EQ(0, usb->OpenHandles());
    EXPECT_GT(events.load(), 0);
    // The readers' lines leave the console's number format as it was.
    EXPECT_EQ(std::ios_base::dec, std::cout.flags() & std::ios_base::basefield);
    EXPECT_FALSE(std::cout.flags() & std::ios_base::showbase);
    Module::pauses = true;
}

// A state notification in which the keys that the interactive handlers act on are
// pressed (odd counters) or released, with the lever, the jog and the brake moving.
FakeModuleUsb::Bytes InteractiveNotification(uint8_t counter)
{
    FakeModuleUsb::Bytes n =
        FakeModuleUsb::Notification(counter, counter, static_cast<int8_t>(counter % 3 - 1), counter % 2);
    for (int key : {1, 2, 3, 4, 8, 9, 10, 11, 13, 16, 17, 18})
        n[key + 4] = counter % 2 ? 2 : 4;
    return n;
}

TEST(ModuleStressTest, InteractiveHandlersOnReadersWhileModulesReplug)
{
    Module::pauses = false;
    std::atomic<bool> stop{false};
    auto bus = std::make_shared<FakeModuleBus>();
    std::vector<std::shared_ptr<FakeModuleUsb>> usbs;
    for (ModuleType type : {ModuleType::A_10Buttons, ModuleType::B_7Buttons, ModuleType::C_TBar, ModuleType::D_Jog,
                            ModuleType::E_10Buttons, ModuleType::F_4Buttons})
        usbs.push_back(bus->Add(type));
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    ModuleService service(stop, bus);
    ASSERT_EQ(6, service.Discover(ModuleMode::Test));
    OledValidation validation(service);
    validation.SetLayout(0);
    std::atomic<int> events{0};
    for (const auto& module : service.GetModules()) {
        module->_onButtonPressed = [&](Module& m, int key, KeyState state) {
            ++events;
            validation.OnButtonPressed(m, key, state);
        };
        module->_onLever = [&](Module& m, uint8_t value) { validation.OnLever(m, value); };
        module->_onJog = [&](Module& m, int8_t steps, uint8_t brake) { validation.OnJog(m, steps, brake); };
    }
    service.StartReader(20);

    std::thread feeder([&] {
        uint8_t counter = 0;
        while (!stop) {
            ++counter;
            for (auto& usb : usbs)
                usb->Queue(InteractiveNotification(counter));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Departures and arrivals through the service's hot-plug callback, as libusb delivers them.
    std::thread replugger([&] {
        int round = 0;
        while (!stop) {
            FakeModuleUsb& usb = *usbs[round++ % usbs.size()];
            bus->Leave(usb);
            usb.SetGone(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            usb.SetGone(false);
            bus->Arrive(usb);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::thread timer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        stop = true;
    });

    for (int pass = 0; !stop; ++pass) {
        validation.SetLayout(pass % 2, static_cast<OledValidation::Highlight>(pass % 5));
        validation.RefreshIcons();
        validation.SetScreen(pass % 4);
        service.Any(ModuleType::D_Jog);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    service.Wait();
    timer.join();
    replugger.join();
    feeder.join();
    service.Stop();
    ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, bus->OpenHandles());
    EXPECT_GT(events.load(), 0);
    Module::pauses = true;
}

} // namespace
} // namespace Oru::Testing
