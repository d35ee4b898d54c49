// The module bus: finds modules, hands each one's connection to an arrival function and reports removals.
#pragma once

#include "Oru/DevireController/Communication/ICommunication.h"
#include "Oru/DevireController/ModuleInformation.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Oru::DevireController::Usb {
class IUsbLibrary;
}

namespace Oru::DevireController::Communication {

class IBus
{
public:
    // Takes the connection (moving it out when it keeps it) and the module's
    // record; returns whether the module was accepted. A connection left in
    // the pointer is destroyed by the bus, which closes the device.
    using ArrivalFunction =
        std::function<bool(std::unique_ptr<ICommunication>&&, const std::shared_ptr<ModuleInformation>&)>;
    // Receives the bus's device pointer of the device that left; its owner
    // finds the connection whose IsDevice answers true.
    using RemovalFunction = std::function<void(void*)>;

    virtual ~IBus();

    // Replaces both functions by copies; either may be empty. Meant to be
    // called before Initialize.
    // Threads: main.
    virtual void SetCallback(ArrivalFunction arrival, RemovalFunction removal) = 0;
    // Opens the bus and announces the modules present: 0 or a negative
    // error code. Again while open: 0, nothing announced.
    // Threads: main.
    virtual int Initialize() = 0;
    // Visits every present device: with `announce` each module is claimed
    // and handed to the arrival function, without it only opened, logged and
    // closed again. Nothing while the bus is not initialised.
    // Threads: main.
    virtual void Enumerate(bool announce) = 0;
    // Closes the bus; it may be initialised again. Every connection of the
    // bus must have been destroyed before.
    // Threads: main.
    virtual void Finalize() = 0;

    // The USB bus over libusb; a filter of 0xFFFF matches any id.
    static std::unique_ptr<IBus> CreateUsb(uint16_t vendorId, uint16_t productId);
    // The same over another USB library back end.
    static std::unique_ptr<IBus> CreateUsb(uint16_t vendorId, uint16_t productId,
                                           std::shared_ptr<Usb::IUsbLibrary> library);
    // Simulated modules without hardware; both ids are ignored.
    static std::unique_ptr<IBus> CreateFake(uint16_t vendorId, uint16_t productId);
};

} // namespace Oru::DevireController::Communication
