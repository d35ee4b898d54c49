// The owner of one open libusb device handle.
#pragma once

#include "vorduc/IUsbLibrary.h"

#include <memory>

namespace Oru::DevireController::Vorduc {

// Closes its handle when emptied or destroyed; moves, never copies.
class UsbHandle
{
public:
    UsbHandle() = default;
    UsbHandle(std::shared_ptr<IUsbLibrary> usb, libusb_device_handle* handle);
    ~UsbHandle();
    UsbHandle(UsbHandle&& other) noexcept;
    UsbHandle& operator=(UsbHandle&& other) noexcept;
    UsbHandle(const UsbHandle&) = delete;
    UsbHandle& operator=(const UsbHandle&) = delete;

    libusb_device_handle* Get() const { return _handle; }
    IUsbLibrary* Library() const { return _usb.get(); }
    explicit operator bool() const { return _handle != nullptr; }
    // Closes the handle held.
    void Reset();

private:
    std::shared_ptr<IUsbLibrary> _usb;
    libusb_device_handle* _handle = nullptr;
};

} // namespace Oru::DevireController::Vorduc
