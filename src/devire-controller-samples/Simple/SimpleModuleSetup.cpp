// The simple program's set-up, its module threads, the queued key LEDs and its stop sequence.
#include "Simple/SimpleModuleSetup.h"

#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeyEventArgs.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/DevireController/ModuleInformation.h"
#include "Oru/Wy/Core/ExceptionLogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Version.h"

#include <QObject>

#include <exception>
#include <utility>

namespace Oru::DevireController::Sample {

using Features::ButtonsFeature;
using Features::ILedsFeature;
using Features::KeyEventArgs;
using Features::KeysFeature;
using Features::SystemColor;
using Oru::Wy::Core::MutexLock;

namespace {

// Limits how long a module thread stays in one wait before it looks at the stop flag again, and so
// how long StopThreads may have to wait for an idle thread.
constexpr int InputWaitMilliseconds = 200;

} // namespace

SimpleModuleSetup::SimpleModuleSetup(Oru::Wy::Core::ILogger* logger, const InputCallback& onInput)
    : _logger(logger),
      _controller(IController::Create(logger, false, nullptr, Oru::Wy::Core::Version::Zero(),
                                      Oru::Wy::Core::Version::Zero())),
      _onInput(onInput)
{
}

SimpleModuleSetup::~SimpleModuleSetup()
{
    ORU_LOG_INFO(_logger, "DESTRUCTOR BEGIN");
    // Comes first because the module threads use the modules, the queue and the callback. A
    // std::thread still joinable when its vector is destroyed would also end the program.
    StopThreads();
    ORU_LOG_INFO(_logger, "THREADS STOPPED");
    if (_controller) {
        // The controller was initialised with a reference to the bus, so it is finalised and
        // destroyed while the bus still exists.
        _controller->Finalize();
        ORU_LOG_INFO(_logger, "CONTROLLER FINALIZED");
        _controller.reset();
        ORU_LOG_INFO(_logger, "CONTROLLER RESET");
    }
    _bus.reset();
    ORU_LOG_INFO(_logger, "BUS RESET");
    ORU_LOG_INFO(_logger, "DESTRUCTOR END");
}

std::unique_ptr<Communication::IBus> SimpleModuleSetup::CreateBus()
{
    return Communication::IBus::CreateUsb(0x04D8, 0xFFFF);
}

void SimpleModuleSetup::Start()
{
    // A bus that is already there is kept, so a derived class can set _bus before Start instead of
    // overriding CreateBus.
    if (!_bus)
        _bus = CreateBus();
    if (!_bus)
        throw DevireControllerException(ORU_SOURCE_INFO, "Missing Usb");
    if (!_controller)
        throw DevireControllerException(ORU_SOURCE_INFO, "Missing DevireController");
    _controller->Initialize(*_bus);
    // Both handlers are in place before the bus is initialised and the controller started, so that
    // modules reported during those calls are not missed.
    _controller->Connected() += [this](const std::shared_ptr<Module>& module) { OnModuleConnected(module); };
    _controller->Disconnected() += [this](const std::shared_ptr<Module>& module) { OnModuleDisconnected(module); };
    // Without USB the program runs without modules.
    (void)_bus->Initialize();
    _controller->Start();
}

void SimpleModuleSetup::OnModuleConnected(const std::shared_ptr<Module>& module)
{
    if (!module)
        return;
    // Nothing may leave towards the bus: its report comes from libusb's C callback.
    try {
        ORU_LOG_INFO(_logger, "Module " << module->GetName() << " connected");
        // A refused module gets no thread, so its input is not processed here.
        if (!OnConnected(module))
            return;
        ORU_LOG_INFO(_logger, module->GetName() << " Captured");
        Run(module);
    } catch (...) {
        LogFailure("connected");
    }
}

void SimpleModuleSetup::OnModuleDisconnected(const std::shared_ptr<Module>& module)
{
    if (!module)
        return;
    // No thread has to be stopped here: Serve holds the module weakly and returns once it can no
    // longer lock it.
    ORU_LOG_INFO(_logger, "Module " << module->GetName() << " disconnected");
}

bool SimpleModuleSetup::OnConnected(const std::shared_ptr<Module>& module)
{
    module->OnReady += [this](Module& ready) { OnReady(ready); };
    // Only modules with buttons get key handlers. A lever or dial module gets a thread that
    // processes its input and nothing more; a module with none of the three is refused.
    if (module->Has<ButtonsFeature>()) {
        SampleInteraction(module);
        return true;
    }
    return module->Has<Features::LeverFeature>() || module->Has<Features::DialFeature>();
}

void SimpleModuleSetup::SampleInteraction(const std::shared_ptr<Module>& module)
{
    ButtonsFeature& buttons = module->Get<ButtonsFeature>();
    buttons.SetNotificationPeriod(50);
    // Weak: the module holds the features, whose connections hold the handlers.
    const std::weak_ptr<ILedsFeature> leds = buttons.GetLeds();
    KeysFeature* const keys = buttons.GetKeys().get();
    // Connected to the key feature directly: the buttons feature re-emits
    // through an automatic connection, which would queue the signal for the
    // thread that created the module while a module thread processes input.
    // They run on the module's thread and only queue the change.
    QObject::connect(keys, &KeysFeature::pressed,
                     [this, leds](const KeyEventArgs& args) { Queue(leds, args.key, SystemColor::White); });
    QObject::connect(keys, &KeysFeature::released,
                     [this, leds](const KeyEventArgs& args) { Queue(leds, args.key, SystemColor::Black); });
}

void SimpleModuleSetup::Queue(const std::weak_ptr<ILedsFeature>& leds, int led, SystemColor color)
{
    // Changes keep their order. A press and a release between two writes leave White and then
    // Black for the same LED, which WriteModified applies in turn, so the LED ends Black.
    MutexLock lock(_changesMutex);
    _changes.push_back({leds, led, color});
}

void SimpleModuleSetup::OnReady(Module& module)
{
    if (!_logger)
        return;
    const Oru::Wy::Core::Version version = module.GetInformation()->GetSoftwareVersion();
    ORU_LOG_INFO(_logger, module.GetName() << " - firmware ver." << version.GetPart(0) << '.' << version.GetPart(1)
                                           << '.' << version.GetPart(2) << '.' << version.GetPart(3)
                                           << " - hardware ver." << module.GetInformation()->GetHardwareVersion());
}

void SimpleModuleSetup::Run(const std::shared_ptr<Module>& module)
{
    // A shared pointer in the thread would keep the module alive for as long as the thread runs,
    // and Serve could not notice that it is gone.
    const std::weak_ptr<Module> weak = module;
    MutexLock lock(_threadsMutex);
    // Tested under the lock that StopThreads holds while it sets the flag and takes the list. A
    // thread is therefore either in that list and joined, or not started at all.
    if (_stopping)
        return;
    _threads.emplace_back([this, weak] { Serve(weak); });
}

void SimpleModuleSetup::Serve(const std::weak_ptr<Module>& weak)
{
    while (!_stopThreads.load()) {
        // The shared pointer lasts for one pass only: the module can't vanish during the wait or
        // the processing, yet it is released before the next check.
        const std::shared_ptr<Module> module = weak.lock();
        if (!module)
            return;
        // A module that leaves in the middle of a transfer fails it; the next pass goes on.
        try {
            if (module->WaitInputEvents(InputWaitMilliseconds)) {
                module->ProcessInputEvents();
                // Called after the processing, when the key handlers have already queued their LED
                // changes, so a main loop woken by it finds them.
                _onInput();
            }
        } catch (...) {
            // An exception that left the thread's function would end the whole program, so it is
            // logged and the loop continues.
            LogFailure("input");
        }
    }
}

void SimpleModuleSetup::StopThreads()
{
    std::vector<std::thread> threads;
    {
        // The lock covers only the flags and the swap. A module thread that reports a late arrival
        // needs this mutex in Run, so joining while holding it could block both sides for ever. A
        // second call finds an empty list and returns.
        MutexLock lock(_threadsMutex);
        _stopping = true;
        _stopThreads.store(true);
        threads.swap(_threads);
    }
    for (std::thread& thread : threads) {
        if (thread.joinable())
            thread.join();
    }
}

void SimpleModuleSetup::WriteModified()
{
    std::vector<LedChange> changes;
    {
        MutexLock lock(_changesMutex);
        // Taking the whole list at once holds up the key handlers only for the swap. Changes
        // queued after it wait for the next call.
        changes.swap(_changes);
    }
    for (const LedChange& change : changes) {
        // A change whose module has gone in the meantime is dropped.
        if (const std::shared_ptr<ILedsFeature> leds = change.leds.lock()) {
            const Features::ColorRgb rgb = leds->GetPalette()[change.color];
            // Colour and alternate colour are the same, so the LED does not blink.
            leds->Set(change.led, rgb, rgb);
        }
    }
    // Runs even when no LED change was queued, for example after input from a lever.
    _controller->WriteModified();
}

void SimpleModuleSetup::LogFailure(const char* where) const
{
    if (!_logger)
        return;
    ORU_LOG_INFO(_logger, "Failure in the " << where << " handling:");
    // std::current_exception is only set while an exception is being handled, so this method is to
    // be called from inside a catch block.
    Oru::Wy::Core::ExceptionLogger::LogStack(*_logger, std::current_exception(), __FILE__, __LINE__);
}

} // namespace Oru::DevireController::Sample
