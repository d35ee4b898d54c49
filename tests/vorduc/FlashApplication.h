// An Application whose module list holds modules on in-process stand-ins that
// model 256 erased flash sectors, for the flash operations' tests and benchmarks.
#pragma once

#include "FakeModuleUsb.h"

#include "vorduc/Application.h"
#include "vorduc/Module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Oru::Testing {

class FlashApplication
{
public:
    static constexpr std::size_t Sectors = 256;

    FlashApplication() { DevireController::Vorduc::Module::pauses = false; }
    ~FlashApplication()
    {
        application._stop = true;
        application._moduleService.Stop();
        DevireController::Vorduc::Module::pauses = true;
    }
    FlashApplication(const FlashApplication&) = delete;
    FlashApplication& operator=(const FlashApplication&) = delete;

    // A module of the given type value (3 is a T-bar, 4 a jog), in test mode, its traffic cleared.
    FakeModuleUsb& Add(uint8_t type = 3)
    {
        auto usb = std::make_shared<FakeModuleUsb>();
        usb->readWaitMs = 0;
        usb->modelFlash = true;
        usb->flash.assign(Sectors * 4096, 0xFF);
        usb->infoType = type;
        char product[16];
        std::snprintf(product, sizeof product, "0x%04X TLE", static_cast<unsigned>(type));
        usb->productString = product;
        auto module = std::make_shared<DevireController::Vorduc::Module>(usb, *usb->Device(), application._stop,
                                                                         DevireController::Vorduc::ModuleMode::Test);
        application._moduleService.Add(module);
        modules.push_back(module);
        usbs.push_back(usb);
        usb->ClearSent();
        return *usb;
    }

    DevireController::Vorduc::Module& ModuleAt(std::size_t index) { return *modules.at(index); }

    DevireController::Vorduc::Application application;
    std::vector<std::shared_ptr<DevireController::Vorduc::Module>> modules;
    std::vector<std::shared_ptr<FakeModuleUsb>> usbs;
};

// Both output streams of an action, kept when it throws too.
struct CapturedStreams
{
    template <typename Action>
    void Capture(Action action)
    {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        try {
            action();
        } catch (...) {
            out = ::testing::internal::GetCapturedStdout();
            err = ::testing::internal::GetCapturedStderr();
            throw;
        }
        out = ::testing::internal::GetCapturedStdout();
        err = ::testing::internal::GetCapturedStderr();
    }

    std::string out;
    std::string err;
};

} // namespace Oru::Testing
