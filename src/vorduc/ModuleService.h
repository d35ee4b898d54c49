// The module list: discovery on USB, selection by type and hot-plug reattach.
#pragma once

#include "vorduc/IUsbLibrary.h"
#include "vorduc/KeyState.h"
#include "vorduc/Module.h"
#include "vorduc/ModuleMode.h"
#include "vorduc/ModuleType.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Oru::DevireController::Vorduc {

// Everything but the hot-plug callback runs on the main thread. The callback runs
// on whichever thread is inside a USB transfer; it reads the list under
// `_modulesLock` and calls the modules (Connect, Disconnect) after releasing it.
class ModuleService
{
public:
    using Operation = std::function<int(Module&)>;

    // Seconds that one scan waits at most for modules re-enumerating after a reset.
    static constexpr int WaitSeconds = 30;

    explicit ModuleService(const std::atomic<bool>& stop,
                           std::shared_ptr<IUsbLibrary> usb = IUsbLibrary::Create());
    ~ModuleService();
    ModuleService(const ModuleService&) = delete;
    ModuleService& operator=(const ModuleService&) = delete;

    bool Initialize();
    int Discover(ModuleMode mode);

    // Throws std::invalid_argument for a word that names no type. The word "10"
    // selects every module of ten keys (A_10Buttons, G_10Buttons and E_10Buttons).
    void SelectedType(const std::string& text);
    ModuleType GetSelectedType() const { return _selectedType; }
    // True when the module's type is among the selected ones, or every type is selected.
    bool IsSelected(const Module& module) const;

    // The modules in discovery order, copied out of the list.
    std::vector<std::shared_ptr<Module>> GetModules() const;
    // Throws std::runtime_error when no module matches.
    Module& Get(ModuleType type) const;
    // The first selected module; throws std::runtime_error when there is none.
    Module& GetSelected() const;
    std::shared_ptr<Module> First(ModuleType type) const;
    bool Any(ModuleType type) const;

    int ForSelected(const Operation& operation);
    int ForAll(const Operation& operation);
    int ForSelectedInParallel(const Operation& operation);

    int Add(std::shared_ptr<Module> module);
    void StartReader(uint16_t interval);
    void Wait();
    void Stop();
    void Close();

    void OnButtonPressed(Module& module, int key, KeyState state);

    static int StaticCallback(libusb_context* context, libusb_device* device, int event, void* userData);
    int Callback(libusb_device* device, int event);

    // The modules still expected back after a reset.
    int GetWaiting() const { return _waiting.load(); }

private:
    void DropModules();

    std::shared_ptr<IUsbLibrary> _usb;
    const std::atomic<bool>& _stop;
    // Written on the main thread, compared by the hot-plug callback.
    std::atomic<libusb_context*> _context{nullptr};
    // Guards the list: the main thread changes it, the hot-plug callback reads it.
    mutable std::mutex _modulesLock;
    std::vector<std::shared_ptr<Module>> _modules;
    int _hotplug = 0;
    ModuleType _selectedType = ModuleType::All;
    // The types the device word selects; empty for all.
    std::vector<ModuleType> _selectedTypes;
    // Counted down by arrivals on any thread while the main thread waits.
    std::atomic<int> _waiting{0};
    std::atomic<bool> _registering{false};
};

} // namespace Oru::DevireController::Vorduc
