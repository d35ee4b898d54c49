// The stress program's set-up, its two worker threads and its stop sequence.
#include "Stress/Stress.h"

#include "IconButtons/IconLayout.h"
#include "IconButtons/LegacyLayout.h"

#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/KeyEventArgs.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/ExceptionLogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Version.h"

#include <QObject>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <exception>

namespace Oru::DevireController::Sample {

using Features::ButtonsFeature;
using Features::ILedsFeature;
using Features::IconButtonsFeature;
using Features::KeyEventArgs;
using Features::KeysFeature;
using Features::OledFeature;
using Features::SystemColor;
using Oru::Wy::Core::MutexLock;

namespace {

// InputPass waits for one module after another, so the waits add up: with three silent modules a
// pass may take about 600 ms before it writes.
constexpr int InputWaitMilliseconds = 200;
// 0.2 s. Each step colours one LED per module, so a module with 10 LEDs needs about 2 s for a
// sweep in one colour.
constexpr long ColorStepNanoseconds = 200'000'000;

// Colour and alternate colour alike, so that the LED does not blink.
void SetLed(ILedsFeature& leds, int led, SystemColor color)
{
    const Features::ColorRgb rgb = leds.GetPalette()[color];
    leds.Set(led, rgb, rgb);
}

// 200 ms; a signal cuts the sleep short, and it resumes for the rest.
void SleepBetweenSteps()
{
    timespec remaining{0, ColorStepNanoseconds};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

} // namespace

Stress::Stress(Oru::Wy::Core::ILogger* logger)
    : _logger(logger),
      _controller(IController::Create(logger, false, nullptr, Oru::Wy::Core::Version::Zero(),
                                      Oru::Wy::Core::Version::Zero()))
{
}

Stress::~Stress()
{
    ORU_LOG_INFO(_logger, "DESTRUCTOR 1");
    // Both workers use the controller, the records and the mutexes, so they have to be joined
    // before any of these go.
    StopThreads();
    ORU_LOG_INFO(_logger, "DESTRUCTOR 2");
    if (_controller) {
        // The controller was initialised with a reference to the bus and therefore goes before it.
        _controller->Finalize();
        ORU_LOG_INFO(_logger, "DESTRUCTOR 3");
        _controller.reset();
        ORU_LOG_INFO(_logger, "DESTRUCTOR 4");
    }
    _bus.reset();
    ORU_LOG_INFO(_logger, "DESTRUCTOR 5");
    // The records hold the last references to their modules.
    MutexLock lock(_modulesMutex);
    _modules.clear();
}

std::unique_ptr<Communication::IBus> Stress::CreateBus()
{
    return Communication::IBus::CreateUsb(0x04D8, 0xFFFF);
}

void Stress::InitializeController()
{
    _controller->Initialize(*_bus);
}

void Stress::Start()
{
    // A bus that is already set is kept; CreateBus is only asked when there is none.
    if (!_bus)
        _bus = CreateBus();
    if (!_bus)
        throw DevireControllerException(ORU_SOURCE_INFO, "Missing Usb");
    if (!_controller)
        throw DevireControllerException(ORU_SOURCE_INFO, "Missing DevireController");
    InitializeController();
    // Subscribed before the bus is initialised and the controller started, so that modules
    // reported during those calls get their records.
    _controller->Connected() += [this](const std::shared_ptr<Module>& module) { OnModuleConnected(module); };
    _controller->Disconnected() += [this](const std::shared_ptr<Module>& module) { OnModuleDisconnected(module); };
    // Without USB the program runs without modules.
    (void)_bus->Initialize();
    _controller->Start();
    // Last, so the workers begin only after the controller has started. If anything above throws,
    // no thread exists, and StopThreads copes with that.
    Run();
}

void Stress::OnModuleConnected(const std::shared_ptr<Module>& module)
{
    if (!module)
        return;
    // Nothing may leave towards the bus: its report comes from libusb's C callback.
    try {
        ORU_LOG_INFO(_logger, "Module " << module->GetName() << " connected");
        auto info = std::make_shared<ModuleInfo>();
        info->module = module;
        info->color = static_cast<int>(SystemColor::Black);
        // A module that OnConnected refuses gets no record, and neither worker touches it.
        if (!OnConnected(info))
            return;
        ORU_LOG_INFO(_logger, module->GetName() << " Captured");
        MutexLock lock(_modulesMutex);
        // The record is added only when it is complete, LED count and handlers included, because
        // both workers may pick it up as soon as the lock is released.
        _modules.push_back(std::move(info));
    } catch (...) {
        LogFailure("connected");
    }
}

void Stress::OnModuleDisconnected(const std::shared_ptr<Module>& module)
{
    if (!module)
        return;
    ORU_LOG_INFO(_logger, "Module " << module->GetName() << " disconnected");
}

bool Stress::OnConnected(const std::shared_ptr<ModuleInfo>& info)
{
    Module& module = *info->module;
    if (module.Has<ButtonsFeature>())
        RegisterButtons(info);
    if (module.Has<IconButtonsFeature>() && module.Get<IconButtonsFeature>().GetOled()) {
        IconButtonsFeature& iconButtons = module.Get<IconButtonsFeature>();
        OledFeature& oled = *iconButtons.GetOled();
        // Remembers whether the layout went through. A failure there is logged and costs the
        // module only its icon toggling; it is still captured with its other features.
        bool iconsSet = false;
        try {
            oled.HideFullscreen();
            const ModuleType type = module.GetType();
            const Icon* const table = LegacyLayout().GetIcons(type);
            // The T-bar's table is shorter than its OLED: only its entries are written.
            const int count = table ? std::min(IconLayout::GetIconsCount(type), IconLayout::GetTableLength(type)) : 0;
            // Checked before the first SetIcon, so a table too long for the OLED writes no icon at
            // all. With 12 icons for the type and a table of 9, count is 9; without a table it is
            // 0, and the check passes.
            if (count > oled.GetSlotCount())
                throw Oru::Wy::Core::Exception::PreCondition(ORU_SOURCE_INFO, "PreCondition iconCount <= GetIconCount()");
            for (int i = 0; i < count; ++i)
                oled.SetIcon(static_cast<uint16_t>(i), table[i], table[i]);
            iconsSet = true;
        } catch (...) {
            LogFailure("icon layout");
        }
        if (iconsSet) {
            // Connected to the key feature directly: the buttons feature
            // re-emits through an automatic connection, which would queue the
            // signal for the creating thread while the input thread processes.
            IconButtonsFeature* const buttons = &iconButtons;
            // Runs on the input thread inside ProcessInputEvents, as the LED handlers do.
            QObject::connect(iconButtons.GetKeys().get(), &KeysFeature::pressed, [buttons](const KeyEventArgs& args) {
                buttons->ToggleBottomIcon(static_cast<uint16_t>(args.key));
            });
        }
    }
    // Set only for modules that offer the LEDs as a feature of their own; SetColor skips a record
    // whose count is not above zero.
    if (module.Has<ILedsFeature>())
        info->ledCount = module.Get<ILedsFeature>().GetCount();
    // Any one of the five is enough. A module with LEDs only is captured too, since ColorPass has
    // work for it.
    return module.Has<ButtonsFeature>() || module.Has<IconButtonsFeature>() || module.Has<ILedsFeature>() ||
           module.Has<Features::LeverFeature>() || module.Has<Features::DialFeature>();
}

void Stress::RegisterButtons(const std::shared_ptr<ModuleInfo>& info)
{
    ButtonsFeature& buttons = info->module->Get<ButtonsFeature>();
    buttons.SetNotificationPeriod(50);
    ILedsFeature* const leds = buttons.GetLeds().get();
    // Without LEDs there is nothing for the two handlers to show, so none is connected; the
    // notification period is already set.
    if (!leds)
        return;
    KeysFeature* const keys = buttons.GetKeys().get();
    // Both run on the input thread inside ProcessInputEvents, under _ledMutex.
    // Connected to the key feature directly: see OnConnected.
    QObject::connect(keys, &KeysFeature::pressed,
                     [leds](const KeyEventArgs& args) { SetLed(*leds, args.key, SystemColor::White); });
    // Weak: the record holds the module, whose feature holds this handler.
    const std::weak_ptr<ModuleInfo> record = info;
    // A released key takes the colour of the running sweep, not the one it had before the press.
    // If the sweep has just turned Red and stands at LED 3, releasing key 7 makes it Red at once,
    // ahead of the sweep.
    QObject::connect(keys, &KeysFeature::released, [leds, record](const KeyEventArgs& args) {
        if (const std::shared_ptr<ModuleInfo> held = record.lock())
            SetLed(*leds, args.key, static_cast<SystemColor>(held->color));
    });
}

// Moves one module's sweep on by one LED; the caller holds _ledMutex, because the release handler
// reads the colour. With 3 LEDs, starting at index 0 in Black, calls one to three set LEDs 0, 1
// and 2 Black, and the fourth starts again at LED 0 in Red.
void Stress::SetColor(ModuleInfo& info)
{
    if (info.ledCount <= 0)
        return;
    // The index equals the count only after the last LED was set. Wrapping before the write rather
    // than after the increment keeps the colour unchanged until the next sweep really begins.
    if (info.ledIndex == info.ledCount) {
        info.ledIndex = 0;
        info.color = static_cast<int>(info.color == static_cast<int>(SystemColor::Black) ? SystemColor::Red
                                                                                            : SystemColor::Black);
    }
    SetLed(info.module->Get<ILedsFeature>(), info.ledIndex, static_cast<SystemColor>(info.color));
    ++info.ledIndex;
}

std::vector<std::shared_ptr<Stress::ModuleInfo>> Stress::Modules() const
{
    // Returns a copy, so a pass goes through the list without holding the lock and
    // OnModuleConnected can add a record meanwhile, which the next pass sees. The copied pointers
    // also keep the modules alive during the pass.
    MutexLock lock(_modulesMutex);
    return _modules;
}

void Stress::InputPass()
{
    for (const std::shared_ptr<ModuleInfo>& info : Modules()) {
        // The wait is done without _ledMutex; otherwise the colour thread would stand still while
        // a module is silent. Only the processing needs the lock, as it runs the key handlers that
        // set LEDs.
        if (info->module->WaitInputEvents(InputWaitMilliseconds)) {
            MutexLock lock(_ledMutex);
            info->module->ProcessInputEvents();
        }
    }
    // Done once per pass, with or without input, because the colour thread only marks its LED
    // changes and leaves the sending to this thread.
    WritePass();
}

void Stress::WritePass()
{
    // Keeps the colour thread from changing LEDs while the controller writes them.
    MutexLock lock(_ledMutex);
    _controller->WriteModified();
}

void Stress::ColorPass()
{
    for (const std::shared_ptr<ModuleInfo>& info : Modules()) {
        // Taken anew for each module, so the input thread can get in between two of them.
        MutexLock lock(_ledMutex);
        SetColor(*info);
    }
}

void Stress::Run()
{
    _inputThread = std::make_unique<std::thread>([this] {
        while (!_stopThreads.load()) {
            // A module that leaves in the middle of a pass fails its write; the next pass goes on without it.
            try {
                InputPass();
            } catch (...) {
                // Caught inside the loop: one failed pass is logged and the thread lives on,
                // whereas an exception leaving the thread's function would end the program.
                LogFailure("input");
            }
        }
    });
    _colorThread = std::make_unique<std::thread>([this] {
        while (!_stopThreads.load()) {
            try {
                ColorPass();
            } catch (...) {
                LogFailure("colour");
            }
            // Outside the try block, so a pass that fails is followed by the pause as well and
            // repeated failures can't flood the log without a break.
            SleepBetweenSteps();
        }
    });
}

void Stress::StopThreads()
{
    // Raised before the first join, so both threads wind down at the same time. The pointers are
    // null when Start was not called or threw before Run.
    _stopThreads.store(true);
    if (_inputThread && _inputThread->joinable())
        _inputThread->join();
    if (_colorThread && _colorThread->joinable())
        _colorThread->join();
}

void Stress::LogFailure(const char* where) const
{
    if (!_logger)
        return;
    ORU_LOG_INFO(_logger, "Failure in the " << where << " handling:");
    // Reads the exception being handled, so this is to be called from inside a catch block.
    Oru::Wy::Core::ExceptionLogger::LogStack(*_logger, std::current_exception(), __FILE__, __LINE__);
}

} // namespace Oru::DevireController::Sample
