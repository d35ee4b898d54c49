// The stress program for tests: its bus a scripted USB library, its controller set-up and its threads replaceable, its passes open.
#pragma once

#include "Stress/Stress.h"

#include "Oru/DevireController/Communication/IBus.h"
#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Features/ColorRgb.h"
#include "Oru/DevireController/Usb/IUsbLibrary.h"

#include "support/NotifyingModule.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Oru::Testing {

class StressProbe : public Oru::DevireController::Sample::Stress
{
public:
    using Stress::Stress;
    using Stress::_bus;
    using Stress::_controller;
    using Stress::ColorPass;
    using Stress::InputPass;

    // The scripted library behind the USB bus; none makes Start throw "Missing Usb".
    std::shared_ptr<Oru::DevireController::Usb::IUsbLibrary> library;
    // Replaces the default module configuration when set.
    Oru::DevireController::IController::Configure configure;
    // False: Start leaves the threads out and the test drives the passes.
    bool threads = true;

protected:
    std::unique_ptr<Oru::DevireController::Communication::IBus> CreateBus() override
    {
        if (!library)
            return nullptr;
        return Oru::DevireController::Communication::IBus::CreateUsb(0x04D8, 0xFFFF, library);
    }
    void InitializeController() override
    {
        if (!configure) {
            Stress::InitializeController();
            return;
        }
        _controller->ProtectedInitialize(*_bus, {}, &Oru::DevireController::IController::NoDecoration, configure);
    }
    void Run() override
    {
        if (threads)
            Stress::Run();
    }
};

// The colour of `led` of a type A module (five LEDs in group 0, the others
// in group 1) in the last LED command that reached the simulated module.
inline std::optional<Oru::DevireController::Features::ColorRgb> LedOnWire(const NotifyingModule& module, int led)
{
    const uint8_t group = led < 5 ? 0 : 1;
    const std::size_t offset = 3 + 3 * static_cast<std::size_t>(led < 5 ? led : led - 5);
    const std::vector<uint8_t> report = module.LastLedReport(group);
    if (report.size() < offset + 3)
        return std::nullopt;
    return Oru::DevireController::Features::ColorRgb{report[offset], report[offset + 1], report[offset + 2]};
}

} // namespace Oru::Testing
