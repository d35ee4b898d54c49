// The close sequence of an owned libusb device handle.
#include "Oru/DevireController/Usb/UsbHandle.h"

#include <utility>

namespace Oru::DevireController {

// Passes a device handle, its claimed interface and the detached flag from owner to owner by
// emptying the source, so that the last owner's destructor does the closing.
UsbHandle::UsbHandle(std::shared_ptr<Usb::IUsbLibrary> library, libusb_device_handle* handle)
    : _library(std::move(library)), _handle(handle)
{
}

UsbHandle::UsbHandle(UsbHandle&& other) noexcept
    : _library(other._library),
      _handle(other._handle.exchange(nullptr)),
      _interface(other._interface.exchange(-1)),
      _detached(other._detached.exchange(false))
{
}

UsbHandle::~UsbHandle()
{
    Close();
}

void UsbHandle::Close()
{
    const int claimed = _interface.exchange(-1);
    libusb_device_handle* const handle = _handle.load();
    if (handle != nullptr && claimed >= 0) {
        const int released = _library->ReleaseInterface(handle, claimed);
        // The kernel driver cannot bind while the interface is claimed; after a failed release the
        // flag stays set and nothing is attached.
        if (released == 0 && _detached.exchange(false))
            _library->AttachKernelDriver(handle, claimed);
    }
    if (libusb_device_handle* const open = _handle.exchange(nullptr))
        _library->Close(open);
}

} // namespace Oru::DevireController
