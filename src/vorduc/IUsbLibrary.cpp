// The libusb back end: each operation forwards to the installed library.
#include "vorduc/IUsbLibrary.h"

#include <libusb.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Oru::DevireController::Vorduc {

namespace {

// A registered callback with its user data, handed to libusb as the trampoline's user data.
struct Hotplug
{
    // The caller's function, kept in a record because its event parameter is an int and so its
    // type differs from the one libusb calls.
    IUsbLibrary::HotplugCallback callback;
    // The caller's own pointer, handed back untouched to its callback.
    void* userData;
};

} // namespace

} // namespace Oru::DevireController::Vorduc

extern "C" {
// libusb calls this with its own event type; the tool's callbacks take a plain int.
static int VorducHotplugTrampoline(libusb_context* context, libusb_device* device, libusb_hotplug_event event,
                                   void* userData)
{
    // The pointer registered with libusb is the record; the caller's own pointer travels inside
    // it.
    const auto* hotplug = static_cast<const Oru::DevireController::Vorduc::Hotplug*>(userData);
    // The result goes back to libusb, which takes a 1 as the wish to deregister the callback; the
    // record stays in the map even then.
    return hotplug->callback(context, device, static_cast<int>(event), hotplug->userData);
}
}

namespace Oru::DevireController::Vorduc {

namespace {

class LibUsb final : public IUsbLibrary
{
public:
    int Init(libusb_context** context) override { return libusb_init(context); }
    void Exit(libusb_context* context) override
    {
        // Must come before the erase: until the context has ended, libusb holds raw pointers to
        // the records and may still call the trampoline with them.
        libusb_exit(context);
        // No callback of the context runs any more: its records may go.
        std::lock_guard<std::mutex> lock(_lock);
        // A context without registrations has no entry, and the erase then does nothing.
        _hotplugs.erase(context);
    }
    int SetLogLevel(libusb_context* context, int level) override
    {
        // The option's value is a variadic argument, which libusb reads back as an int.
        return libusb_set_option(context, LIBUSB_OPTION_LOG_LEVEL, level);
    }
    bool HasHotplugCapability() override { return libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0; }
    // Wraps the callback and its user data in a heap record, files the record under the context
    // and gives libusb the trampoline with the record's address. The record is filed first, so it
    // is already owned when the first event arrives.
    int RegisterHotplug(libusb_context* context, int events, int flags, int vendorId, int productId,
                        int deviceClass, HotplugCallback callback, void* userData, int* handle) override
    {
        // The record lives until the context ends: a deregistered callback may still be running.
        auto record = std::make_unique<Hotplug>(Hotplug{callback, userData});
        // Taken before the move, which leaves `record` null. The address stays valid when the
        // vector grows, since only the unique_ptrs move.
        Hotplug* const raw = record.get();
        {
            // The lock ends with this block, before the call to libusb: with the enumerate flag
            // libusb runs the callback during registration, and one that registers again would
            // block on this non-recursive mutex.
            std::lock_guard<std::mutex> lock(_lock);
            _hotplugs[context].push_back(std::move(record));
        }
        return libusb_hotplug_register_callback(context, events, flags, vendorId, productId, deviceClass,
                                                VorducHotplugTrampoline, raw, handle);
    }
    // The handle is not linked to a record, so the map stays as it is and Exit does the clearing.
    void DeregisterHotplug(libusb_context* context, int handle) override
    {
        libusb_hotplug_deregister_callback(context, handle);
    }
    libusb_device* GetDevice(libusb_device_handle* handle) override { return libusb_get_device(handle); }
    // Returns the number of devices or a negative libusb error; the list is allocated by libusb
    // and goes back through FreeDeviceList.
    ssize_t GetDeviceList(libusb_context* context, libusb_device*** list) override
    {
        return libusb_get_device_list(context, list);
    }
    // A nonzero unrefDevices also drops one reference of each listed device, so a device needed
    // later must be opened or referenced before.
    void FreeDeviceList(libusb_device** list, int unrefDevices) override
    {
        libusb_free_device_list(list, unrefDevices);
    }
    int GetDeviceDescriptor(libusb_device* device, libusb_device_descriptor* descriptor) override
    {
        return libusb_get_device_descriptor(device, descriptor);
    }
    int Open(libusb_device* device, libusb_device_handle** handle) override { return libusb_open(device, handle); }
    void Close(libusb_device_handle* handle) override { libusb_close(handle); }
    int GetStringDescriptorAscii(libusb_device_handle* handle, uint8_t index, unsigned char* data,
                                 int length) override
    {
        return libusb_get_string_descriptor_ascii(handle, index, data, length);
    }
    // 1 means a kernel driver holds the interface, 0 that none does, and a negative value is an
    // error, so the result is no plain boolean.
    int KernelDriverActive(libusb_device_handle* handle, int interfaceNumber) override
    {
        return libusb_kernel_driver_active(handle, interfaceNumber);
    }
    int DetachKernelDriver(libusb_device_handle* handle, int interfaceNumber) override
    {
        return libusb_detach_kernel_driver(handle, interfaceNumber);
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
        // A timeout can come after part of the data has moved, so `transferred` counts even with
        // that error code.
        return libusb_interrupt_transfer(handle, endpoint, data, length, transferred, timeoutMs);
    }

private:
    // Guards the records of the registered callbacks, by context.
    std::mutex _lock;
    std::map<libusb_context*, std::vector<std::unique_ptr<Hotplug>>> _hotplugs;
};

} // namespace

IUsbLibrary::~IUsbLibrary() = default;

// Each call makes an object with its own records. A context must be ended through the object that
// registered its callbacks, and that object must outlive the context, because its destruction
// frees the records.
std::shared_ptr<IUsbLibrary> IUsbLibrary::Create()
{
    return std::make_shared<LibUsb>();
}

} // namespace Oru::DevireController::Vorduc
