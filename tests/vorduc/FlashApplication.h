// An Application whose module list holds modules on in-process stand-ins that
// model 256 erased flash sectors, for the flash operations' tests and benchmarks.
#pragma once

#include "FakeModuleUsb.h"

#include "vorduc/Application.h"
#include "vorduc/Module.h"

#include <cstdio>
#include <memory>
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

} // namespace Oru::Testing
