// Ownership of an open device handle.
#include "vorduc/UsbHandle.h"

#include <utility>

namespace Oru::DevireController::Vorduc {

// Ties a handle to the library that must close it, keeping that library alive through the shared
// pointer. Moves leave the source's handle null, so that only one owner closes it.
UsbHandle::UsbHandle(std::shared_ptr<IUsbLibrary> usb, libusb_device_handle* handle)
    : _usb(std::move(usb)), _handle(handle)
{
}

UsbHandle::~UsbHandle()
{
    Reset();
}

UsbHandle::UsbHandle(UsbHandle&& other) noexcept : _usb(std::move(other._usb)), _handle(other._handle)
{
    other._handle = nullptr;
}

UsbHandle& UsbHandle::operator=(UsbHandle&& other) noexcept
{
    if (this != &other) {
        // The old handle is closed before `_usb` is replaced, since it must go back to its own
        // library.
        Reset();
        _usb = std::move(other._usb);
        _handle = other._handle;
        other._handle = nullptr;
    }
    return *this;
}

void UsbHandle::Reset()
{
    if (_handle != nullptr && _usb)
        _usb->Close(_handle);
    _handle = nullptr;
}

} // namespace Oru::DevireController::Vorduc
