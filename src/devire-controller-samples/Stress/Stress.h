// The stress program's class: every connected module polled for input and swept with LED colours from two threads at once.
#pragma once

#include "Oru/DevireController/Communication/IBus.h"
#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Module.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace Oru::DevireController::Sample {

// Threads: the object is made, started and destroyed on the program's thread
// ("main"). Run adds the input thread (polls every recorded module, runs the
// key handlers, writes the changes) and the colour thread (one sweep step per
// module every 200 ms). The connected callback runs on the thread the bus
// reports on: main during Start, the input thread for later arrivals (libusb
// delivers hot-plug events inside its transfers).
class Stress
{
public:
    // One captured module. Shared: the list, each pass's snapshot and the
    // module's release handler (weakly) hold it.
    struct ModuleInfo
    {
        std::shared_ptr<Module> module;
        // The LED the next sweep step sets.
        int ledIndex = 0;
        // LEDs of the module's LED feature; 0 without one.
        int ledCount = 0;
        // The SystemColor of the current sweep.
        int color = 0;
    };

    // Keeps the logger (may be null, not owned) and creates the controller:
    // no test driver, no web server, minimum versions 0.0.0.0.
    explicit Stress(Oru::Wy::Core::ILogger* logger);
    // Stops both threads, finalises and destroys the controller, then the bus.
    virtual ~Stress();

    Stress(const Stress&) = delete;
    Stress& operator=(const Stress&) = delete;

    // Attaches to the controller, reports the modules present, starts them
    // and then the threads. DevireControllerException "Missing Usb" or
    // "Missing DevireController"; a module's start failure is rethrown
    // before any thread exists.
    void Start();
    // Starts the input thread, then the colour thread.
    virtual void Run();
    // Asks both threads to end and joins them, input thread first.
    void StopThreads();

    // Sets up one arriving module; true when it is to be recorded. A layout
    // that does not fit the module's OLED is logged and skipped.
    // Threads: bus.
    bool OnConnected(const std::shared_ptr<ModuleInfo>& info);
    // The key handlers: a pressed key's LED White, a released one the
    // record's sweep colour.
    // Threads: bus.
    void RegisterButtons(const std::shared_ptr<ModuleInfo>& info);
    // One sweep step on one record. The colour thread calls it under
    // _ledMutex, which also guards the record's ledIndex and color.
    void SetColor(ModuleInfo& info);

    // The recorded modules, in order of arrival.
    // Threads: any.
    std::vector<std::shared_ptr<ModuleInfo>> Modules() const;

protected:
    // The module bus, made by Start when none exists yet: the USB bus of
    // vendor 0x04D8, any product. Tests and benchmarks put a stand-in here;
    // an empty bus makes Start throw "Missing Usb".
    virtual std::unique_ptr<Communication::IBus> CreateBus();
    // Routes the bus's reports to the controller: the default filter,
    // no packet decoration, the default module configuration.
    virtual void InitializeController();

    // One pass of the input thread: every record waited for (200 ms at most)
    // and its input processed, then WritePass.
    void InputPass();
    // The controller's write of every marked change, under _ledMutex.
    void WritePass();
    // One pass of the colour thread without its sleep: one step per record.
    void ColorPass();

    Oru::Wy::Core::ILogger* const _logger;
    std::unique_ptr<Communication::IBus> _bus;
    std::unique_ptr<IController> _controller;

private:
    // The connected and disconnected callbacks.
    void OnModuleConnected(const std::shared_ptr<Module>& module);
    void OnModuleDisconnected(const std::shared_ptr<Module>& module);
    // Logs a caught exception; nothing without a logger.
    void LogFailure(const char* where) const;

    // Guards _modules, to which the connected callback appends on the bus's
    // thread while both worker threads walk it; each pass copies it. Never
    // held while a module is called. Taken after _ledMutex.
    mutable Oru::Wy::Core::Mutex _modulesMutex;
    std::vector<std::shared_ptr<ModuleInfo>> _modules ORU_GUARDED_BY(_modulesMutex);

    // Serialises the colour thread's sweep steps (and the records' ledIndex
    // and color) with the input thread's input processing (the key
    // handlers) and its write of the changes. Never held around
    // WaitInputEvents.
    Oru::Wy::Core::Mutex _ledMutex;

    // Written by StopThreads on main, read by both threads before each pass.
    std::atomic<bool> _stopThreads{false};
    std::unique_ptr<std::thread> _inputThread;
    std::unique_ptr<std::thread> _colorThread;
};

} // namespace Oru::DevireController::Sample
