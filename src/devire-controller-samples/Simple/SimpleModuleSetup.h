// The simple program's class: the smallest controller set-up, one input thread per module and key LEDs written by the main loop.
#pragma once

#include "Oru/DevireController/Communication/IBus.h"
#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Module.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace Oru::DevireController {
namespace Features {
class ILedsFeature;
}
} // namespace Oru::DevireController

namespace Oru::DevireController::Sample {

// Threads: made, started, written (WriteModified) and destroyed on the
// program's thread ("main"). Run gives each captured module a thread of its
// own that dispatches it, processes its input and runs its key handlers. The
// connected callback runs on the thread the bus reports on: main during
// Start, a module thread for later arrivals (libusb delivers hot-plug events
// inside its transfers).
class SimpleModuleSetup
{
public:
    using InputCallback = std::function<void()>;

    // Keeps the logger (may be null, not owned) and a reference to
    // `onInput`, which must outlive the object; creates the controller: no
    // test driver, no web server, minimum versions 0.0.0.0.
    SimpleModuleSetup(Oru::Wy::Core::ILogger* logger, const InputCallback& onInput);
    // Stops and joins the module threads, finalises and destroys the
    // controller, then the bus.
    virtual ~SimpleModuleSetup();

    SimpleModuleSetup(const SimpleModuleSetup&) = delete;
    SimpleModuleSetup& operator=(const SimpleModuleSetup&) = delete;

    // Attaches to the controller, reports the modules present (each captured
    // one gets its thread) and starts them. DevireControllerException
    // "Missing Usb" or "Missing DevireController"; a module's start failure
    // is rethrown.
    void Start();
    // Starts the module's thread; none once StopThreads has begun.
    // Threads: bus.
    void Run(const std::shared_ptr<Module>& module);
    // Asks every module thread to end and joins them in order of arrival.
    void StopThreads();
    // Marks the LED changes the key handlers queued, then the controller's
    // write, whose transfers the module threads carry out.
    void WriteModified();

    // Sets up one arriving module; true when it is to get a thread.
    // Threads: bus.
    bool OnConnected(const std::shared_ptr<Module>& module);
    // The key handlers: a pressed key's LED White, a released one Black,
    // queued for the main thread.
    // Threads: bus.
    void SampleInteraction(const std::shared_ptr<Module>& module);
    // Logs the module's firmware and hardware versions.
    // Threads: the thread that starts the module.
    void OnReady(Module& module);

protected:
    // The module bus, made by Start when none exists yet: the USB bus of
    // vendor 0x04D8, any product. Tests put a stand-in here; an empty bus
    // makes Start throw "Missing Usb".
    virtual std::unique_ptr<Communication::IBus> CreateBus();

    Oru::Wy::Core::ILogger* const _logger;
    std::unique_ptr<Communication::IBus> _bus;
    std::unique_ptr<IController> _controller;

private:
    struct LedChange
    {
        std::weak_ptr<Features::ILedsFeature> leds;
        int led;
        Features::SystemColor color;
    };

    void OnModuleConnected(const std::shared_ptr<Module>& module);
    void OnModuleDisconnected(const std::shared_ptr<Module>& module);
    // The body of a module thread.
    void Serve(const std::weak_ptr<Module>& module);
    // Called by the key handlers on module threads.
    void Queue(const std::weak_ptr<Features::ILedsFeature>& leds, int led, Features::SystemColor color);
    void LogFailure(const char* where) const;

    // Guards the module threads and the stopping flag: later arrivals append
    // on a module thread while StopThreads takes the list; a thread is
    // joined outside it. A leaf.
    Oru::Wy::Core::Mutex _threadsMutex;
    std::vector<std::thread> _threads ORU_GUARDED_BY(_threadsMutex);
    // Set by StopThreads: later arrivals start no thread.
    bool _stopping ORU_GUARDED_BY(_threadsMutex) = false;

    const InputCallback& _onInput;
    // Written by StopThreads on main, read by every module thread before each pass.
    std::atomic<bool> _stopThreads{false};

    // Guards the LED changes the key handlers queue on module threads until
    // the main thread marks them. A leaf, never held while a module is called.
    Oru::Wy::Core::Mutex _changesMutex;
    std::vector<LedChange> _changes ORU_GUARDED_BY(_changesMutex);
};

} // namespace Oru::DevireController::Sample
