// The module bus over libusb: hot-plug arrivals and removals, opening and identifying each module.
#pragma once

#include "Oru/DevireController/Communication/IBus.h"
#include "Oru/DevireController/Usb/IUsbLibrary.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Oru::DevireController::Usb {

// Starts no thread and never handles libusb's events itself: the devices
// present at Initialize are announced on its caller's thread, inside the
// hot-plug registration; later arrivals and removals come from libusb inside
// the transfers of the module connections, on the thread performing one.
// The arrival and removal functions then run nested in that transfer and must
// not wait for work that needs it to finish. The bus keeps no list of devices.
class UsbBus : public Communication::IBus
{
public:
    // The only vendor whose devices are opened as modules.
    static constexpr uint16_t ModuleVendorId = 0x04D8;
    // The filter value that matches any id.
    static constexpr uint16_t AnyId = 0xFFFF;

    // Threads: main.
    UsbBus(uint16_t vendorId, uint16_t productId, std::shared_ptr<IUsbLibrary> library);
    // Finalize, then the functions are dropped.
    // Threads: main.
    ~UsbBus() override;

    UsbBus(const UsbBus&) = delete;
    UsbBus& operator=(const UsbBus&) = delete;

    // Threads: main.
    void SetCallback(ArrivalFunction arrival, RemovalFunction removal) override;
    // Threads: main.
    int Initialize() override;
    // One device that cannot be opened or identified is logged and skipped.
    // Nothing while the bus is not initialised.
    // Threads: main.
    void Enumerate(bool announce) override;
    // Threads: main.
    void Finalize() override;

private:
    static int OnHotplugEvent(libusb_context* context, libusb_device* device, int event, void* userData);
    void HandleHotplugEvent(libusb_device* device, int event);
    // Opens, identifies and announces one device; throws DevireControllerException
    // when its descriptor cannot be read or its interface cannot be claimed.
    void Open(libusb_device* device, bool announce);
    // Logs the exception being handled, when a logger is installed.
    static void LogCurrentException(const char* file, unsigned line);

    const uint16_t _vendorFilter;
    const uint16_t _productFilter;
    const std::shared_ptr<IUsbLibrary> _library;

    // Guards Initialize and Finalize, so that one opens libusb while the
    // other cannot close it; held while the present devices are announced.
    Oru::Wy::Core::Mutex _mutex;
    // Null while not initialised. Atomic: the hot-plug events compare it from
    // the transfer threads while Initialize or Finalize changes it.
    std::atomic<libusb_context*> _context{nullptr};
    // Kept, never deregistered: ending libusb ends the registration.
    int _hotplugHandle ORU_GUARDED_BY(_mutex) = 0;

    // Guards _arrival and _removal, which events read (by copy) from the
    // transfer threads while the owner may replace them.
    Oru::Wy::Core::Mutex _callbackMutex;
    ArrivalFunction _arrival ORU_GUARDED_BY(_callbackMutex);
    RemovalFunction _removal ORU_GUARDED_BY(_callbackMutex);
};

} // namespace Oru::DevireController::Usb
