// The libusb-1.0 functions of the USB bus over the simulated panel, for preloading (LD_PRELOAD) into a program as built.
#include "support/SimulatedUsb/LibUsbStandIn.h"

#include "support/SimulatedUsb/SimulatedPanel.h"

#include <libusb.h>

#include <cstdarg>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>

// Each exported function replaces the libusb function of the same name and passes the call to the
// fake library of one panel shared by the whole process, made at the first call that needs it.
// libusb_init also starts that panel, and an exit that really ends a context saves its flash. A
// null context stands for a shared default context counted by its users, which most calls taking a
// context resolve before going on. Hot-plug events take a detour through Forward, which checks
// this file's own record of the registration before the program's callback runs.
#define ORU_EXPORT extern "C" __attribute__((visibility("default")))

namespace Oru::Testing {

namespace {

// One hot-plug registration: libusb's callback, which takes its own event type.
struct Hotplug
{
    libusb_context* context;
    libusb_hotplug_callback_fn function;
    void* userData;
    int handle = 0;
    // Cleared instead of erasing the entry, because the library keeps the entry's address as user
    // data and may still deliver events to it.
    bool active = true;
};

// The panel and the registrations, made at the first call.
struct StandIn
{
    SimulatedPanel panel;
    // Guards the registrations and the default context.
    std::mutex mutex;
    // A deque, since push_back leaves references to existing elements valid; a vector could move
    // entries whose addresses the library already holds.
    std::deque<Hotplug> hotplugs;
    libusb_context* defaultContext = nullptr;
    // Inits with a null context not yet matched by an exit; the default context lives while this
    // is above 0.
    int defaultUsers = 0;
};

std::mutex instanceMutex;
// Never destroyed while the program runs, since its threads may use it to
// the last: the end of the process only shuts the panel down.
StandIn* instance = nullptr;

void ShutDownAtExit()
{
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (instance != nullptr)
        instance->panel.ShutDown();
}

// Takes instanceMutex on each call, so two threads making the first call get the same panel. The
// mutex is not recursive: nothing run while it is held, the StandIn constructor included, may come
// back here on the same thread.
StandIn& Instance()
{
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (instance == nullptr) {
        // A restart makes a second instance in the same process, but the exit handler must be
        // registered just once.
        static std::once_flag registered;
        std::call_once(registered, [] { std::atexit(&ShutDownAtExit); });
        instance = new StandIn();
    }
    return *instance;
}

FakeUsbLibrary& Library()
{
    return Instance().panel.Library();
}

libusb_context* ContextOf(libusb_context* context)
{
    if (context != nullptr)
        return context;
    StandIn& standIn = Instance();
    std::lock_guard<std::mutex> lock(standIn.mutex);
    return standIn.defaultContext;
}

// The library calls this with the Hotplug entry as user data. The mutex is held only around the
// flag, not during the program's callback, so that the callback can itself register or deregister,
// which takes the same mutex.
int Forward(libusb_context* context, libusb_device* device, int event, void* userData)
{
    auto* const hotplug = static_cast<Hotplug*>(userData);
    {
        std::lock_guard<std::mutex> lock(Instance().mutex);
        if (!hotplug->active)
            return 0;
    }
    // 1 ends the registration, as libusb has it.
    if (hotplug->function(context, device, static_cast<libusb_hotplug_event>(event), hotplug->userData) == 1) {
        std::lock_guard<std::mutex> lock(Instance().mutex);
        hotplug->active = false;
    }
    // 0 even when the callback asked to end: the library keeps its registration, and the cleared
    // flag stops later events.
    return 0;
}

} // namespace

// No other thread may be inside a libusb call here, as references from Instance() die with the old
// panel. The inner scope releases instanceMutex before Instance() locks it again.
void RestartSimulatedUsb()
{
    {
        std::lock_guard<std::mutex> lock(instanceMutex);
        delete instance;
        instance = nullptr;
    }
    Instance();
}

std::string SimulatedUsbFifo()
{
    return Instance().panel.FifoPath();
}

} // namespace Oru::Testing

using Oru::Testing::Instance;
using Oru::Testing::Library;

ORU_EXPORT int libusb_init(libusb_context** context)
{
    Oru::Testing::StandIn& standIn = Instance();
    standIn.panel.Start();
    if (context != nullptr)
        return Library().Init(context);
    // Held across Init, so a second thread initialising the default context returns only once that
    // context exists.
    std::lock_guard<std::mutex> lock(standIn.mutex);
    // Two null inits raise the count to 2 and only the first creates the context; the first null
    // exit lowers it to 1 and returns early, the second reaches 0 and closes it. A failed Init
    // sets it back to 0, so the next call tries again.
    if (standIn.defaultUsers++ == 0) {
        const int result = Library().Init(&standIn.defaultContext);
        if (result != LIBUSB_SUCCESS)
            standIn.defaultUsers = 0;
        return result;
    }
    return LIBUSB_SUCCESS;
}

ORU_EXPORT void libusb_exit(libusb_context* context)
{
    Oru::Testing::StandIn& standIn = Instance();
    {
        std::lock_guard<std::mutex> lock(standIn.mutex);
        if (context == nullptr) {
            // A surplus exit, with the count already 0, also ends here and leaves the panel
            // untouched.
            if (standIn.defaultUsers == 0 || --standIn.defaultUsers > 0)
                return;
            context = standIn.defaultContext;
            standIn.defaultContext = nullptr;
        }
        // Done before the library's Exit, so Forward drops events arriving during it. The mutex is
        // released first because Forward needs it.
        for (Oru::Testing::Hotplug& hotplug : standIn.hotplugs) {
            if (hotplug.context == context)
                hotplug.active = false;
        }
    }
    Library().Exit(context);
    standIn.panel.SaveFlash();
}

ORU_EXPORT int libusb_set_option(libusb_context* context, enum libusb_option option, ...)
{
    if (option != LIBUSB_OPTION_LOG_LEVEL)
        return LIBUSB_ERROR_NOT_SUPPORTED;
    // Read only after the option is known to be the log level, since the option decides the
    // argument's type.
    va_list arguments;
    va_start(arguments, option);
    const int level = va_arg(arguments, int);
    va_end(arguments);
    if (level < LIBUSB_LOG_LEVEL_NONE || level > LIBUSB_LOG_LEVEL_DEBUG)
        return LIBUSB_ERROR_INVALID_PARAM;
    return Library().SetLogLevel(Oru::Testing::ContextOf(context), level);
}

ORU_EXPORT int libusb_has_capability(uint32_t capability)
{
    switch (capability) {
    case LIBUSB_CAP_HAS_CAPABILITY:
    case LIBUSB_CAP_SUPPORTS_DETACH_KERNEL_DRIVER:
        return 1;
    case LIBUSB_CAP_HAS_HOTPLUG:
        // Asked of the library rather than fixed, so the answer follows what the simulated bus
        // offers.
        return Library().HasHotplugCapability() ? 1 : 0;
    default:
        return 0;
    }
}

ORU_EXPORT int libusb_hotplug_register_callback(libusb_context* context, int events, int flags, int vendorId,
                                                int productId, int deviceClass, libusb_hotplug_callback_fn function,
                                                void* userData, libusb_hotplug_callback_handle* handle)
{
    // At least one of the two event bits must be set; events of 0 is refused.
    if (function == nullptr || (events & (LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT)) == 0)
        return LIBUSB_ERROR_INVALID_PARAM;
    Oru::Testing::StandIn& standIn = Instance();
    context = Oru::Testing::ContextOf(context);
    Oru::Testing::Hotplug* record = nullptr;
    {
        std::lock_guard<std::mutex> lock(standIn.mutex);
        // Stored before registering, because an event may reach Forward before RegisterHotplug
        // returns. The entry starts active, with handle 0.
        standIn.hotplugs.push_back({context, function, userData});
        record = &standIn.hotplugs.back();
    }
    int registered = 0;
    // Called without the mutex, which Forward takes on delivery.
    const int result = Library().RegisterHotplug(context, events, flags, vendorId, productId, deviceClass,
                                                 &Oru::Testing::Forward, record, &registered);
    std::lock_guard<std::mutex> lock(standIn.mutex);
    if (result != LIBUSB_SUCCESS) {
        // The entry stays in the deque, inactive.
        record->active = false;
        return result;
    }
    record->handle = registered;
    if (handle != nullptr)
        *handle = registered;
    return LIBUSB_SUCCESS;
}

ORU_EXPORT void libusb_hotplug_deregister_callback(libusb_context* context, libusb_hotplug_callback_handle handle)
{
    Oru::Testing::StandIn& standIn = Instance();
    context = Oru::Testing::ContextOf(context);
    // Only the flag changes; the library is not told, and its later events end in Forward. Context
    // and handle must both match.
    std::lock_guard<std::mutex> lock(standIn.mutex);
    for (Oru::Testing::Hotplug& hotplug : standIn.hotplugs) {
        if (hotplug.context == context && hotplug.handle == handle)
            hotplug.active = false;
    }
}

ORU_EXPORT ssize_t libusb_get_device_list(libusb_context* context, libusb_device*** list)
{
    return Library().GetDeviceList(Oru::Testing::ContextOf(context), list);
}

ORU_EXPORT void libusb_free_device_list(libusb_device** list, int unrefDevices)
{
    if (list != nullptr)
        Library().FreeDeviceList(list, unrefDevices);
}

ORU_EXPORT int libusb_get_device_descriptor(libusb_device* device, struct libusb_device_descriptor* descriptor)
{
    return Library().GetDeviceDescriptor(device, descriptor);
}

ORU_EXPORT uint8_t libusb_get_bus_number(libusb_device* device)
{
    return Library().GetBusNumber(device);
}

ORU_EXPORT uint8_t libusb_get_port_number(libusb_device* device)
{
    return Library().GetPortNumber(device);
}

ORU_EXPORT int libusb_open(libusb_device* device, libusb_device_handle** handle)
{
    return Library().Open(device, handle);
}

ORU_EXPORT void libusb_close(libusb_device_handle* handle)
{
    if (handle != nullptr)
        Library().Close(handle);
}

ORU_EXPORT libusb_device* libusb_get_device(libusb_device_handle* handle)
{
    return Library().GetDevice(handle);
}

ORU_EXPORT int libusb_get_string_descriptor_ascii(libusb_device_handle* handle, uint8_t index, unsigned char* data,
                                                  int length)
{
    if (data == nullptr || length <= 0)
        return LIBUSB_ERROR_INVALID_PARAM;
    return Library().GetStringDescriptorAscii(handle, index, data, length);
}

ORU_EXPORT int libusb_kernel_driver_active(libusb_device_handle* handle, int interfaceNumber)
{
    return Library().KernelDriverActive(handle, interfaceNumber);
}

ORU_EXPORT int libusb_detach_kernel_driver(libusb_device_handle* handle, int interfaceNumber)
{
    return Library().DetachKernelDriver(handle, interfaceNumber);
}

ORU_EXPORT int libusb_attach_kernel_driver(libusb_device_handle* handle, int interfaceNumber)
{
    return Library().AttachKernelDriver(handle, interfaceNumber);
}

ORU_EXPORT int libusb_claim_interface(libusb_device_handle* handle, int interfaceNumber)
{
    return Library().ClaimInterface(handle, interfaceNumber);
}

ORU_EXPORT int libusb_release_interface(libusb_device_handle* handle, int interfaceNumber)
{
    return Library().ReleaseInterface(handle, interfaceNumber);
}

ORU_EXPORT int libusb_interrupt_transfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data,
                                         int length, int* transferred, unsigned int timeout)
{
    // Callers may pass a null `transferred`; the library then gets this local, so it always has
    // somewhere to write the count.
    int ignored = 0;
    if (data == nullptr || length < 0)
        return LIBUSB_ERROR_INVALID_PARAM;
    return Library().InterruptTransfer(handle, endpoint, data, length, transferred != nullptr ? transferred : &ignored,
                                       timeout);
}
