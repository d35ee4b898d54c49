// Readers at work while the main thread sends to the same modules and the stand-in replugs them.
#include "ModuleFixture.h"

#include "vorduc/Flash.h"

#include <chrono>
#include <sstream>
#include <thread>

namespace Oru::Testing {
namespace {

using DevireController::Vorduc::Flash;
using DevireController::Vorduc::Led;
using DevireController::Vorduc::Module;
using DevireController::Vorduc::ModuleMode;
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
    Module::pauses = true;
}

} // namespace
} // namespace Oru::Testing
