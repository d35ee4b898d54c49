// An in-process bus behind the tool's libusb seam: several scripted modules
// (FakeModuleUsb each), the device list, and the hot-plug registration, whose
// callback the test delivers as libusb would from inside a transfer.
#pragma once

#include "FakeModuleUsb.h"

#include "vorduc/IUsbLibrary.h"
#include "vorduc/ModuleType.h"

#include <libusb.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Oru::Testing {

// Lets several scripted modules share one bus by sending each libusb call to the FakeModuleUsb
// that owns the device or handle. Device pointers are matched against the added modules, while
// Open notes the module of each handle, so transfers, string reads, claims and Close need a handle
// that Open gave out. One non-recursive lock guards the module list, the handle map, the counters
// and the registration. Helpers that take it must be called without it, and the hot-plug callback
// also runs without it, since it may call back into the bus.
class FakeModuleBus : public DevireController::Vorduc::IUsbLibrary
{
public:
    using ModuleType = DevireController::Vorduc::ModuleType;

    // A module of the type, identified by its product string and its Info answer.
    std::shared_ptr<FakeModuleUsb> Add(ModuleType type)
    {
        auto module = std::make_shared<FakeModuleUsb>();
        const int value = static_cast<int>(type);
        module->infoType = static_cast<uint8_t>(value);
        char product[32];
        // The mask leaves two significant digits, so type 3 becomes "0x0003 TLE". The value 0xFF
        // gets a text without a number, and only the Info answer then carries the type.
        std::snprintf(product, sizeof product, "0x%04X TLE", value & 0xFF);
        module->productString = value == 0xFF ? "unidentified" : product;
        std::lock_guard<std::mutex> lock(_lock);
        _modules.push_back(module);
        return module;
    }

    // The address is a non-null token that is compared or passed on, not a real libusb context.
    libusb_context* Context() { return reinterpret_cast<libusb_context*>(&_context); }

    // Delivers a hot-plug event to the registered callback; 0 without a registration.
    int Deliver(libusb_device* device, int event)
    {
        // Callback and user data are copied under the lock and called after its release. A
        // callback that opens the device or reads its descriptor takes the same lock and would
        // otherwise deadlock.
        HotplugCallback callback;
        void* userData;
        {
            std::lock_guard<std::mutex> lock(_lock);
            callback = _callback;
            userData = _userData;
        }
        return callback != nullptr ? callback(Context(), device, event, userData) : 0;
    }
    int Arrive(FakeModuleUsb& module) { return Deliver(module.Device(), HotplugArrived); }
    int Leave(FakeModuleUsb& module) { return Deliver(module.Device(), HotplugLeft); }

    int Opens()
    {
        std::lock_guard<std::mutex> lock(_lock);
        return _opens;
    }
    int OpenHandles()
    {
        int open = 0;
        // No lock here: Modules() takes it for the copy, and each module then counts under its
        // own.
        for (const auto& module : Modules())
            open += module->OpenHandles();
        return open;
    }
    int Registrations()
    {
        std::lock_guard<std::mutex> lock(_lock);
        return _registrations;
    }
    int Deregistrations()
    {
        std::lock_guard<std::mutex> lock(_lock);
        return _deregistrations;
    }
    int Exits()
    {
        std::lock_guard<std::mutex> lock(_lock);
        return _exits;
    }

    // Configuration; set before the service starts.
    int initResult = 0;
    bool hotplugCapable = true;

    // A negative initResult plays a failed start and hands back a null context.
    int Init(libusb_context** context) override
    {
        *context = initResult < 0 ? nullptr : Context();
        return initResult;
    }
    void Exit(libusb_context*) override
    {
        std::lock_guard<std::mutex> lock(_lock);
        ++_exits;
        // Later deliveries find no callback and return 0.
        _callback = nullptr;
    }
    int SetLogLevel(libusb_context*, int) override { return 0; }
    bool HasHotplugCapability() override { return hotplugCapable; }
    // The vendor, product, class and event filters are ignored, and a second registration replaces
    // the first.
    int RegisterHotplug(libusb_context*, int, int flags, int, int, int, HotplugCallback callback, void* userData,
                        int* handle) override
    {
        {
            // This lock must end with its block, because Arrive below locks again in Deliver.
            std::lock_guard<std::mutex> lock(_lock);
            ++_registrations;
            _callback = callback;
            _userData = userData;
            *handle = 7;
        }
        // libusb reports the devices present while it registers.
        if (flags & HotplugEnumerate)
            for (const auto& module : Modules())
                Arrive(*module);
        // What the callback returned during the enumeration is dropped, so the registration stays
        // and succeeds.
        return 0;
    }
    void DeregisterHotplug(libusb_context*, int) override
    {
        std::lock_guard<std::mutex> lock(_lock);
        ++_deregistrations;
        _callback = nullptr;
    }
    libusb_device* GetDevice(libusb_device_handle* handle) override
    {
        FakeModuleUsb* module = ByHandle(handle);
        return module != nullptr ? module->Device() : nullptr;
    }
    ssize_t GetDeviceList(libusb_context*, libusb_device*** list) override
    {
        std::lock_guard<std::mutex> lock(_lock);
        _list.clear();
        // Walks _modules directly, since Modules() would lock a second time.
        for (const auto& module : _modules)
            _list.push_back(module->Device());
        // The count is taken before the closing null: two modules give 2 with three entries in the
        // list.
        const auto count = static_cast<ssize_t>(_list.size());
        _list.push_back(nullptr);
        *list = _list.data();
        return count;
    }
    // Nothing to release: the list lives in _list and stays valid until the next GetDeviceList.
    void FreeDeviceList(libusb_device**, int) override {}
    int GetDeviceDescriptor(libusb_device* device, libusb_device_descriptor* descriptor) override
    {
        FakeModuleUsb* module = ByDevice(device);
        return module != nullptr ? module->GetDeviceDescriptor(device, descriptor) : LIBUSB_ERROR_NOT_FOUND;
    }
    int Open(libusb_device* device, libusb_device_handle** handle) override
    {
        FakeModuleUsb* module = ByDevice(device);
        if (module == nullptr)
            return LIBUSB_ERROR_NO_DEVICE;
        // The module opens before the bus locks, as ByDevice has already taken and released the
        // lock.
        const int result = module->Open(device, handle);
        std::lock_guard<std::mutex> lock(_lock);
        // Failed opens count too, but a device that belongs to no module returns earlier and does
        // not.
        ++_opens;
        if (result == 0)
            _handles[*handle] = module;
        return result;
    }
    void Close(libusb_device_handle* handle) override { ByHandle(handle)->Close(handle); }
    int GetStringDescriptorAscii(libusb_device_handle* handle, uint8_t index, unsigned char* data,
                                 int length) override
    {
        return ByHandle(handle)->GetStringDescriptorAscii(handle, index, data, length);
    }
    int KernelDriverActive(libusb_device_handle*, int) override { return 0; }
    int DetachKernelDriver(libusb_device_handle*, int) override { return 0; }
    int ClaimInterface(libusb_device_handle* handle, int interfaceNumber) override
    {
        return ByHandle(handle)->ClaimInterface(handle, interfaceNumber);
    }
    int ReleaseInterface(libusb_device_handle*, int) override { return 0; }
    int InterruptTransfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                          int* transferred, unsigned int timeoutMs) override
    {
        return ByHandle(handle)->InterruptTransfer(handle, endpoint, data, length, transferred, timeoutMs);
    }

private:
    // Returns a copy, so callers can loop and call into the modules without holding the lock.
    std::vector<std::shared_ptr<FakeModuleUsb>> Modules()
    {
        std::lock_guard<std::mutex> lock(_lock);
        return _modules;
    }
    // The raw pointer outlives the copied list because _modules keeps its own reference and no
    // module is removed.
    FakeModuleUsb* ByDevice(const libusb_device* device)
    {
        for (const auto& module : Modules())
            if (module->Device() == device)
                return module.get();
        return nullptr;
    }
    FakeModuleUsb* ByHandle(libusb_device_handle* handle)
    {
        std::lock_guard<std::mutex> lock(_lock);
        const auto found = _handles.find(handle);
        return found != _handles.end() ? found->second : nullptr;
    }

    std::mutex _lock;
    std::vector<std::shared_ptr<FakeModuleUsb>> _modules;
    std::vector<libusb_device*> _list;
    // Entries do not own their module and stay after Close, so a closed handle still finds it.
    std::map<libusb_device_handle*, FakeModuleUsb*> _handles;
    HotplugCallback _callback = nullptr;
    void* _userData = nullptr;
    int _opens = 0;
    int _registrations = 0;
    int _deregistrations = 0;
    int _exits = 0;
    int _context = 0;
};

} // namespace Oru::Testing
