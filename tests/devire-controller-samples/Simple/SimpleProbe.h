// The simple program for tests: its bus a scripted USB library.
#pragma once

#include "Simple/SimpleModuleSetup.h"

#include "Oru/DevireController/Communication/IBus.h"
#include "Oru/DevireController/Usb/IUsbLibrary.h"

#include <memory>

namespace Oru::Testing {

class SimpleProbe : public Oru::DevireController::Sample::SimpleModuleSetup
{
public:
    using SimpleModuleSetup::SimpleModuleSetup;
    using SimpleModuleSetup::_controller;

    // The scripted library behind the USB bus; none makes Start throw "Missing Usb".
    std::shared_ptr<Oru::DevireController::Usb::IUsbLibrary> library;

protected:
    std::unique_ptr<Oru::DevireController::Communication::IBus> CreateBus() override
    {
        if (!library)
            return nullptr;
        return Oru::DevireController::Communication::IBus::CreateUsb(0x04D8, 0xFFFF, library);
    }
};

} // namespace Oru::Testing
