// Discovery, selection and hot-plug handling of the module list.
#include "vorduc/ModuleService.h"

#include "vorduc/PrintErrorCode.h"
#include "vorduc/Trace.h"

#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <future>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace Oru::DevireController::Vorduc {

namespace {

// Keeps the list of USB modules from discovery to shutdown and passes work on to them. Initialize
// creates the context and the hot-plug registration; Discover then opens the matching devices,
// waits for those still restarting and lists again. Other methods work on copies of the list taken
// under `_modulesLock`, so operations do not run under it. The hot-plug callback shares the list
// and `_waiting` with Discover: a departure disconnects the module holding the device, an arrival
// counts down a wait or goes to a module without a handle. Modules are dropped before the context
// is closed.
std::string DeviceReference(const libusb_device* device)
{
    return std::to_string(reinterpret_cast<uintptr_t>(device));
}

// The help's word for the modules of ten keys, whatever their kind.
constexpr const char* TenKeysWord = "10";

bool IsModule(const libusb_device_descriptor& descriptor)
{
    return descriptor.idVendor == Module::VendorId && descriptor.idProduct == Module::ProductId;
}

} // namespace

ModuleService::ModuleService(const std::atomic<bool>& stop, std::shared_ptr<IUsbLibrary> usb)
    : _usb(std::move(usb)), _stop(stop)
{
}

ModuleService::~ModuleService()
{
    Close();
}

bool ModuleService::Initialize()
{
    // A repeated call keeps the existing context and does not register a second callback.
    if (_context.load() != nullptr)
        return true;
    libusb_context* context = nullptr;
    const int result = _usb->Init(&context);
    PrintErrorCode(result, "Initialize");
    if (context == nullptr)
        return false;
    // Stored before the registration, because StaticCallback ignores events whose context is not
    // the stored one.
    _context = context;
    _usb->SetLogLevel(context, 1);
    if (_usb->HasHotplugCapability()) {
        // The registration reports the modules already present, which discovery opens itself.
        _registering = true;
        _usb->RegisterHotplug(context, IUsbLibrary::HotplugArrived | IUsbLibrary::HotplugLeft,
                              IUsbLibrary::HotplugEnumerate, Module::VendorId, Module::ProductId,
                              IUsbLibrary::HotplugMatchAny, &ModuleService::StaticCallback, this, &_hotplug);
        _registering = false;
    }
    return true;
}

// Each pass lists the devices afresh and the loop ends once no module is restarting. Returns the
// number of modules kept, 0 when there is no USB context.
int ModuleService::Discover(ModuleMode mode)
{
    if (_context.load() == nullptr && !Initialize())
        return 0;
    int total = 0;
    _waiting = 0;
    for (;;) {
        if (_waiting.load() > 0) {
            // The next pass opens the devices again, so modules kept from this pass would
            // otherwise be listed twice.
            DropModules();
            std::cout << "waiting " << _waiting.load() << '/' << total << " module(s) ~" << WaitSeconds
                      << " seconds" << std::endl;
            for (int second = 0; second < WaitSeconds; ++second) {
                // Arrivals count `_waiting` down in Callback, so the wait can end before its full
                // time.
                if (_waiting.load() == 0 || _stop.load())
                    break;
                std::cout << '.' << std::flush;
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
            std::cout << '\n';
        }

        libusb_device** list = nullptr;
        const ssize_t count = _usb->GetDeviceList(_context.load(), &list);
        // Both counts describe a single pass; the devices still restarting are counted again
        // below. A negative list count simply skips the loop.
        _waiting = 0;
        total = 0;
        for (ssize_t i = 0; i < count; ++i) {
            libusb_device* const device = list[i];
            if (device == nullptr)
                continue;
            libusb_device_descriptor descriptor{};
            const int result = _usb->GetDeviceDescriptor(device, &descriptor);
            PrintErrorCode(result, "Discover");
            if (result < 0 || !IsModule(descriptor))
                continue;
            ++total;
            std::shared_ptr<Module> module;
            // A module that fails to construct costs only its own device, which stays in the
            // total: two good ones out of three report 2/3.
            try {
                module = std::make_shared<Module>(_usb, *device, _stop, mode);
            } catch (const std::exception& e) {
                std::cerr << e.what() << '\n';
                continue;
            }
            if (!IsSelected(*module)) {
                std::cout << "rejected ";
                module->LogId(std::cout) << '\n';
                continue;
            }
            const ModuleState state = module->GetState();
            // Not added to the list, so this module object ends with the iteration and the device
            // is opened anew in the next pass.
            if (state == ModuleState::Booting || state == ModuleState::LeavingBootLoader) {
                std::cout << "  ";
                module->LogInfo(std::cout) << '\n';
                ++_waiting;
                continue;
            }
            Add(std::move(module));
        }
        // The 1 also releases the list's references to the devices; libusb keeps a device alive
        // for as long as a handle to it is open.
        if (list != nullptr)
            _usb->FreeDeviceList(list, 1);
        // A stop ends the waiting too: the modules would otherwise be reset and waited for again and again.
        if (_waiting.load() == 0 || _stop.load())
            break;
    }

    const std::vector<std::shared_ptr<Module>> modules = GetModules();
    const int count = static_cast<int>(modules.size());
    if (verbose) {
        std::cout << "\nconnected: " << count << '/' << total << '\n';
        for (const auto& module : modules) {
            std::cout << "  ";
            module->LogInfo(std::cout) << '\n';
        }
    }
    std::cout.flush();
    return count;
}

void ModuleService::SelectedType(const std::string& text)
{
    _selectedType = ModuleTypeHelper::Parse(text.c_str());
    // An empty list means no restriction, so choosing All leaves it empty and IsSelected accepts
    // every module.
    _selectedTypes.clear();
    if (text == TenKeysWord)
        _selectedTypes = {ModuleType::A_10Buttons, ModuleType::G_10Buttons, ModuleType::E_10Buttons};
    else if (_selectedType != ModuleType::All)
        _selectedTypes = {_selectedType};
}

bool ModuleService::IsSelected(const Module& module) const
{
    return _selectedTypes.empty() ||
           std::find(_selectedTypes.begin(), _selectedTypes.end(), module.GetType()) != _selectedTypes.end();
}

// With several types selected, the first match in list order wins. The list owns the module, so
// the reference must not be used after DropModules.
Module& ModuleService::GetSelected() const
{
    if (_selectedTypes.size() == 1)
        return Get(_selectedTypes.front());
    if (_selectedTypes.empty())
        return Get(ModuleType::All);
    for (const auto& module : GetModules())
        if (IsSelected(*module))
            return *module;
    throw std::runtime_error(std::string("module ") + TenKeysWord + " not connected.");
}

std::vector<std::shared_ptr<Module>> ModuleService::GetModules() const
{
    // The copy shares ownership: a caller can loop without the lock, and a module dropped
    // meanwhile lives until the loop is done with it.
    std::lock_guard<std::mutex> lock(_modulesLock);
    return _modules;
}

Module& ModuleService::Get(ModuleType type) const
{
    const std::vector<std::shared_ptr<Module>> modules = GetModules();
    if (type == ModuleType::All) {
        if (modules.empty())
            throw std::runtime_error("no module connected.");
        return *modules.front();
    }
    for (const auto& module : modules)
        if (module->GetType() == type)
            return *module;
    throw std::runtime_error(std::string("module ") + ModuleTypeHelper::ToString(type) + " not connected.");
}

// Unlike Get, reports a missing type with null instead of an exception, and its result keeps the
// module alive.
std::shared_ptr<Module> ModuleService::First(ModuleType type) const
{
    for (const auto& module : GetModules())
        if (module->GetType() == type)
            return module;
    return nullptr;
}

bool ModuleService::Any(ModuleType type) const
{
    return First(type) != nullptr;
}

// Stops at the first negative result, otherwise returns the last one: results 5 and 0 give 0,
// while -7 from the first module leaves the second untouched. With nothing selected the result is
// 0.
int ModuleService::ForSelected(const Operation& operation)
{
    int result = 0;
    for (const auto& module : GetModules()) {
        if (!IsSelected(*module))
            continue;
        result = operation(*module);
        if (result < 0)
            return result;
    }
    return result;
}

int ModuleService::ForAll(const Operation& operation)
{
    int result = 0;
    for (const auto& module : GetModules()) {
        result = operation(*module);
        if (result < 0)
            return result;
    }
    return result;
}

int ModuleService::ForSelectedInParallel(const Operation& operation)
{
    std::vector<std::future<int>> tasks;
    // The asynchronous policy gives each module its own thread. A task owns its module but only
    // refers to `operation`, which holds because every task ends before this method returns.
    for (const auto& module : GetModules())
        if (IsSelected(*module))
            tasks.push_back(std::async(std::launch::async, [&operation, module] { return operation(*module); }));
    int result = 0;
    // A task's exception comes out of its get; the remaining tasks end in their futures' destructors.
    for (auto& task : tasks)
        result = task.get();
    return result;
}

int ModuleService::Add(std::shared_ptr<Module> module)
{
    if (!module)
        return -1;
    if (debug)
        module->LogId(std::cout);
    // Set before the module enters the list, so no thread finds it there without its callback. The
    // callback captures this service, which must outlive the module's calls.
    module->_onButtonPressed = [this](Module& m, int key, KeyState state) { OnButtonPressed(m, key, state); };
    std::lock_guard<std::mutex> lock(_modulesLock);
    const int index = static_cast<int>(_modules.size());
    _modules.push_back(std::move(module));
    return index;
}

void ModuleService::StartReader(uint16_t interval)
{
    for (const auto& module : GetModules())
        module->StartReader(interval);
}

void ModuleService::Wait()
{
    for (const auto& module : GetModules())
        module->Wait();
}

// Readers are waited for first, and the callback is deregistered while its context still exists.
// Close comes last, and the destructor's later Close then finds no context and does nothing.
void ModuleService::Stop()
{
    Wait();
    DropModules();
    if (_hotplug != 0) {
        _usb->DeregisterHotplug(_context.load(), _hotplug);
        _hotplug = 0;
    }
    Close();
}

void ModuleService::Close()
{
    libusb_context* const context = _context.load();
    if (context == nullptr)
        return;
    // The modules hold open device handles, and libusb needs those closed before its context is
    // exited.
    DropModules();
    _usb->Exit(context);
    _context = nullptr;
}

void ModuleService::DropModules()
{
    // Declared outside the inner block so that it outlives the lock. The callback takes
    // `_modulesLock` through GetModules, so waiting for a reader with the lock held could block
    // both threads for good.
    std::vector<std::shared_ptr<Module>> dropped;
    {
        std::lock_guard<std::mutex> lock(_modulesLock);
        dropped.swap(_modules);
    }
    // Destroyed outside the lock: a module's destructor waits for its reader, which
    // may be inside a transfer that delivers a hot-plug callback.
}

void ModuleService::OnButtonPressed(Module&, int, KeyState) {}

// Entry point for libusb, which passes the service back as user data. Returning 0 keeps the
// callback registered; libusb removes it on 1.
int ModuleService::StaticCallback(libusb_context* context, libusb_device* device, int event, void* userData)
{
    auto* const service = static_cast<ModuleService*>(userData);
    if (debug) {
        std::ostringstream line;
        line << "device " << static_cast<const void*>(device);
        libusb_device_descriptor descriptor{};
        if (service != nullptr && service->_usb->GetDeviceDescriptor(device, &descriptor) >= 0)
            line << " Vendor:0x" << std::hex << descriptor.idVendor << " Device:0x" << descriptor.idProduct;
        if (event & IUsbLibrary::HotplugArrived)
            line << " arrived";
        else if (event & IUsbLibrary::HotplugLeft)
            line << " left";
        std::cout << line.str() << '\n';
    }
    if (service == nullptr || service->_context.load() != context)
        return 0;
    return service->Callback(device, event);
}

int ModuleService::Callback(libusb_device* device, int event)
{
    // Anything but a plain arrival is handled as a departure, and only the module whose open
    // handle belongs to the device is disconnected.
    if (event != IUsbLibrary::HotplugArrived) {
        for (const auto& module : GetModules())
            if (module->HoldsDevice(device))
                module->Disconnect();
        return 0;
    }

    // Takes one off the count without going below zero; a failed exchange reloads `waiting`. After
    // a success it still holds the old value, so with a count of 1 the first arrival sees 1 and is
    // left to Discover's next pass, while a second sees 0 and goes on.
    int waiting = _waiting.load();
    while (waiting > 0 && !_waiting.compare_exchange_weak(waiting, waiting - 1)) {
    }
    if (waiting > 0)
        return 0;

    const std::string reference = DeviceReference(device);
    libusb_device_descriptor descriptor{};
    const int result = _usb->GetDeviceDescriptor(device, &descriptor);
    PrintErrorCode(result, "Usb callback " + reference);
    // During registration libusb reports devices that are already present; opening them here would
    // compete with Discover.
    if (result < 0 || !IsModule(descriptor) || _registering.load())
        return 0;

    libusb_device_handle* raw = nullptr;
    const int opened = _usb->Open(device, &raw);
    if (opened < 0 || raw == nullptr) {
        PrintErrorCode(opened, "open " + reference);
        return 0;
    }
    UsbHandle handle(_usb, raw);
    // The first module without a handle takes the device; none free: the handle closes here.
    for (const auto& module : GetModules()) {
        // The loop must end after Connect, since the handle has been moved from and can serve only
        // one module.
        if (!module->HasHandle()) {
            module->Connect(std::move(handle), -1);
            break;
        }
    }
    return 0;
}

} // namespace Oru::DevireController::Vorduc
