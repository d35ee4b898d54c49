// The USB library interface over the installed libusb-1.0.
#include "Oru/DevireController/Usb/IUsbLibrary.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <libusb.h>

#include <map>
#include <memory>
#include <vector>

namespace Oru::DevireController::Usb {

// Passes the calls of the USB library interface on to libusb, with libusb's result codes handed
// back unchanged. Hot-plug registration needs more: it stores the caller's callback and user data
// in a heap record and gives libusb the record's address, from which a static function later makes
// the caller's call. The records sit in a mutex-guarded map per context until Exit drops them, or
// until a failed registration takes its own back. The assertions keep the interface's hot-plug
// constants equal to libusb's, because events and flags cross over by plain casts.
static_assert(IUsbLibrary::HotplugArrived == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
static_assert(IUsbLibrary::HotplugLeft == LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT);
static_assert(IUsbLibrary::HotplugEnumerate == LIBUSB_HOTPLUG_ENUMERATE);
static_assert(IUsbLibrary::HotplugMatchAny == LIBUSB_HOTPLUG_MATCH_ANY);

namespace {

class LibUsbLibrary : public IUsbLibrary
{
public:
    int Init(libusb_context** context) override { return libusb_init(context); }

    void Exit(libusb_context* context) override
    {
        libusb_exit(context);
        // libusb_exit ended the registrations, so nothing calls through their records any more.
        Oru::Wy::Core::MutexLock lock(_mutex);
        // Erasing by key does nothing for a context that never registered a callback.
        _registrations.erase(context);
    }

    int SetLogLevel(libusb_context* context, int level) override
    {
        // libusb_set_option is variadic, and the log level option reads exactly one int after it.
        return libusb_set_option(context, LIBUSB_OPTION_LOG_LEVEL, level);
    }

    bool HasHotplugCapability() override { return libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0; }

    int RegisterHotplug(libusb_context* context, int events, int flags, int vendorId, int productId,
                        int deviceClass, HotplugCallback callback, void* userData, int* handle) override
    {
        // The record must exist before the call: libusb reports the devices
        // already present from inside it.
        auto record = std::make_unique<Registration>(Registration{callback, userData});
        // This address stays valid after the move below: the vector holds owning pointers, so its
        // growth moves those and not the record itself.
        Registration* const target = record.get();
        {
            // The lock covers the insertion alone. libusb can run callbacks from inside the
            // registration call, and they must not run under this mutex.
            Oru::Wy::Core::MutexLock lock(_mutex);
            _registrations[context].push_back(std::move(record));
        }
        const int result = libusb_hotplug_register_callback(
            context, static_cast<libusb_hotplug_event>(events), static_cast<libusb_hotplug_flag>(flags), vendorId,
            productId, deviceClass, &LibUsbLibrary::Forward, target, handle);
        // A failed registration has no callback left to serve, so its record is looked up by
        // address and freed. Other records of the same context stay.
        if (result != LIBUSB_SUCCESS) {
            Oru::Wy::Core::MutexLock lock(_mutex);
            auto& records = _registrations[context];
            for (auto it = records.begin(); it != records.end(); ++it) {
                if (it->get() == target) {
                    records.erase(it);
                    // The erase invalidated the iterator, so the loop has to end here; the address
                    // occurs only once.
                    break;
                }
            }
        }
        return result;
    }

    ssize_t GetDeviceList(libusb_context* context, libusb_device*** list) override
    {
        return libusb_get_device_list(context, list);
    }

    void FreeDeviceList(libusb_device** list, int unrefDevices) override
    {
        libusb_free_device_list(list, unrefDevices);
    }

    int GetDeviceDescriptor(libusb_device* device, libusb_device_descriptor* descriptor) override
    {
        return libusb_get_device_descriptor(device, descriptor);
    }

    uint8_t GetBusNumber(libusb_device* device) override { return libusb_get_bus_number(device); }
    uint8_t GetPortNumber(libusb_device* device) override { return libusb_get_port_number(device); }

    int Open(libusb_device* device, libusb_device_handle** handle) override { return libusb_open(device, handle); }
    void Close(libusb_device_handle* handle) override { libusb_close(handle); }
    libusb_device* GetDevice(libusb_device_handle* handle) override { return libusb_get_device(handle); }

    int GetStringDescriptorAscii(libusb_device_handle* handle, uint8_t index, unsigned char* data,
                                 int length) override
    {
        return libusb_get_string_descriptor_ascii(handle, index, data, length);
    }

    int KernelDriverActive(libusb_device_handle* handle, int interfaceNumber) override
    {
        return libusb_kernel_driver_active(handle, interfaceNumber);
    }
    int DetachKernelDriver(libusb_device_handle* handle, int interfaceNumber) override
    {
        return libusb_detach_kernel_driver(handle, interfaceNumber);
    }
    int AttachKernelDriver(libusb_device_handle* handle, int interfaceNumber) override
    {
        return libusb_attach_kernel_driver(handle, interfaceNumber);
    }
    int ClaimInterface(libusb_device_handle* handle, int interfaceNumber) override
    {
        return libusb_claim_interface(handle, interfaceNumber);
    }
    int ReleaseInterface(libusb_device_handle* handle, int interfaceNumber) override
    {
        return libusb_release_interface(handle, interfaceNumber);
    }

    int InterruptTransfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                          int* transferred, unsigned int timeoutMs) override
    {
        return libusb_interrupt_transfer(handle, endpoint, data, length, transferred, timeoutMs);
    }

private:
    // Travels through libusb as the user data, since the caller's callback takes the event as an
    // int and cannot be registered directly. libusb holds a bare pointer to it, so it must live as
    // long as the registration.
    struct Registration
    {
        HotplugCallback callback;
        void* userData;
    };

    // libusb's callback type takes its own event enumeration; this adapts it.
    static int LIBUSB_CALL Forward(libusb_context* context, libusb_device* device, libusb_hotplug_event event,
                                   void* record)
    {
        const auto* registration = static_cast<const Registration*>(record);
        // The callback's result goes straight to libusb, which ends the registration on 1. The
        // record still stays in the map until Exit.
        return registration->callback(context, device, static_cast<int>(event), registration->userData);
    }

    // Guards _registrations (registrations and Exit may come from different threads).
    Oru::Wy::Core::Mutex _mutex;
    // The records that libusb holds as user data, per context, until Exit.
    std::map<libusb_context*, std::vector<std::unique_ptr<Registration>>> _registrations ORU_GUARDED_BY(_mutex);
};

} // namespace

// Each call makes a separate instance with its own mutex and records, so a context must be
// registered and ended through the same instance.
std::shared_ptr<IUsbLibrary> IUsbLibrary::Create()
{
    return std::make_shared<LibUsbLibrary>();
}

} // namespace Oru::DevireController::Usb
