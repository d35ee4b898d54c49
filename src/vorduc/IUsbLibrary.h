// The libusb calls of the tool, behind one interface so that tests can script modules.
#pragma once

#include <cstdint>
#include <memory>
#include <sys/types.h>

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;
struct libusb_device_descriptor;

namespace Oru::DevireController::Vorduc {

// One operation per libusb function, with libusb's arguments and result codes.
// Every operation may be called from any thread.
class IUsbLibrary
{
public:
    static constexpr int HotplugArrived = 0x01;
    static constexpr int HotplugLeft = 0x02;
    static constexpr int HotplugEnumerate = 0x01;
    static constexpr int HotplugMatchAny = -1;

    using HotplugCallback = int (*)(libusb_context* context, libusb_device* device, int event, void* userData);

    virtual ~IUsbLibrary();

    // The back end over the installed libusb.
    static std::shared_ptr<IUsbLibrary> Create();

    virtual int Init(libusb_context** context) = 0;
    virtual void Exit(libusb_context* context) = 0;
    // libusb_set_option with LIBUSB_OPTION_LOG_LEVEL.
    virtual int SetLogLevel(libusb_context* context, int level) = 0;
    // libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG).
    virtual bool HasHotplugCapability() = 0;
    virtual int RegisterHotplug(libusb_context* context, int events, int flags, int vendorId, int productId,
                                int deviceClass, HotplugCallback callback, void* userData, int* handle) = 0;
    virtual void DeregisterHotplug(libusb_context* context, int handle) = 0;
    // libusb_get_device: the device an open handle belongs to.
    virtual libusb_device* GetDevice(libusb_device_handle* handle) = 0;

    virtual ssize_t GetDeviceList(libusb_context* context, libusb_device*** list) = 0;
    virtual void FreeDeviceList(libusb_device** list, int unrefDevices) = 0;
    virtual int GetDeviceDescriptor(libusb_device* device, libusb_device_descriptor* descriptor) = 0;

    virtual int Open(libusb_device* device, libusb_device_handle** handle) = 0;
    virtual void Close(libusb_device_handle* handle) = 0;
    virtual int GetStringDescriptorAscii(libusb_device_handle* handle, uint8_t index, unsigned char* data,
                                         int length) = 0;

    virtual int KernelDriverActive(libusb_device_handle* handle, int interfaceNumber) = 0;
    virtual int DetachKernelDriver(libusb_device_handle* handle, int interfaceNumber) = 0;
    virtual int ClaimInterface(libusb_device_handle* handle, int interfaceNumber) = 0;
    virtual int ReleaseInterface(libusb_device_handle* handle, int interfaceNumber) = 0;

    // Synchronous; libusb handles its pending events (hot-plug included) while it waits.
    virtual int InterruptTransfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data,
                                  int length, int* transferred, unsigned int timeoutMs) = 0;
};

} // namespace Oru::DevireController::Vorduc
