// The module bus over libusb: hot-plug arrivals and removals, opening and identifying each module.
#pragma once

#include "Oru/DevireController/Communication/IBus.h"
#include "Oru/DevireController/Usb/IUsbLibrary.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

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

    UsbBus(uint16_t vendorId, uint16_t productId, std::shared_ptr<IUsbLibrary> library);
    // Finalize, then the functions are dropped.
    ~UsbBus() override;

    UsbBus(const UsbBus&) = delete;
    UsbBus& operator=(const UsbBus&) = delete;

    void SetCallback(ArrivalFunction arrival, RemovalFunction removal) override;
    int Initialize() override;
    // One device that cannot be opened or identified is logged and skipped.
    // Nothing while the bus is not initialised.
    void Enumerate(bool announce) override;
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
    std::mutex _mutex;
    // Null while not initialised. Atomic: the hot-plug events compare it from
    // the transfer threads while Initialize or Finalize changes it.
    std::atomic<libusb_context*> _context{nullptr};
    // Kept, never deregistered: ending libusb ends the registration.
    int _hotplugHandle = 0;

    // Guards _arrival and _removal, which events read (by copy) from the
    // transfer threads while the owner may replace them.
    std::mutex _callbackMutex;
    ArrivalFunction _arrival;
    RemovalFunction _removal;
};

} // namespace Oru::DevireController::Usb
