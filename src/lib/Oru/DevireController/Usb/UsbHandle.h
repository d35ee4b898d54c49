// One owned libusb device handle with its claimed interface, closed in the order that releases the interface first.
#pragma once

#include "Oru/DevireController/Usb/IUsbLibrary.h"

#include <atomic>
#include <memory>

namespace Oru::DevireController {

// The three values are atomics so that GetHandle, IsDevice and Close may run
// beside a transfer on another thread; Close exchanges each value before it
// acts on it, so a second Close does nothing.
class UsbHandle
{
public:
    UsbHandle(std::shared_ptr<Usb::IUsbLibrary> library, libusb_device_handle* handle);
    // Takes over the handle, interface and detached flag of `other`, which
    // is left closed (null, -1, false) and has nothing left to close.
    UsbHandle(UsbHandle&& other) noexcept;
    ~UsbHandle();

    UsbHandle(const UsbHandle&) = delete;
    UsbHandle& operator=(const UsbHandle&) = delete;
    UsbHandle& operator=(UsbHandle&&) = delete;

    // Null once closed.
    libusb_device_handle* Get() const { return _handle.load(); }
    // -1 while none is claimed.
    int GetInterface() const { return _interface.load(); }
    bool IsDetached() const { return _detached.load(); }
    void SetInterface(int interfaceNumber) { _interface.store(interfaceNumber); }
    void SetDetached(bool detached) { _detached.store(detached); }

    Usb::IUsbLibrary& GetLibrary() const { return *_library; }

    // Releases the claimed interface, re-attaches the kernel driver that this
    // program detached (only after a successful release), then closes.
    void Close();

private:
    const std::shared_ptr<Usb::IUsbLibrary> _library;
    // Atomic: the dispatcher's transfers and IsDevice on the bus's removal path read it while Close empties it.
    std::atomic<libusb_device_handle*> _handle;
    // Atomic: the opening thread sets it while Close, on another thread, takes it.
    std::atomic<int> _interface{-1};
    // Atomic: the opening thread sets it while Close, on another thread, takes it.
    std::atomic<bool> _detached{false};
};

} // namespace Oru::DevireController
