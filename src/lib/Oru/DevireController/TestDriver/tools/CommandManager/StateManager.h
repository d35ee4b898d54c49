// The simulated input of the test driver: key presses, lever ramps and jog turns applied to the modules' features.
#pragma once

#include "Oru/DevireController/ILogger.h"
#include "Oru/DevireController/ModulePosition.h"
#include "Oru/DevireController/ModuleType.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace Oru::DevireController {

class CommandPause;
class IModules;
class Module;

// Acts on the features of connected modules as if their notifications had
// arrived; nothing is sent to the modules. Every operation runs on the
// command thread, one at a time, and the features' signals are emitted
// there. The features keep their own values atomic, so the main loop and
// the web threads read them meanwhile.
class StateManager
{
public:
    // Of the first lever or dial module, at any position.
    static constexpr ModulePosition AnyPosition = ModulePosition::Any;

    // A cleared `executing` ends a lever ramp or a jog at its next step; a
    // stopped `pause` ends every hold and step period at once. All four
    // must outlive the state manager.
    StateManager(const std::atomic<bool>& executing, IModules& modules, ILogger* logger, CommandPause& pause);

    // Emits `pressed` (JustPressed) of the key feature of the first
    // connected module of `type`, holds for `duration` and emits `released`
    // (JustReleased); the stored key states stay as they are. The name only
    // appears in the log. TestDriverException for a type outside A to G,
    // PreCondition for no such module or one without keys.
    // Threads: command.
    void OnJustPressed(const std::string& name, int key, std::chrono::milliseconds duration, ModuleType type);
    // Ramps the lever of the first T-bar module to `target` (clamped to
    // 0..255) in steps of the lever's period, and ends on the target.
    // Returns the lever's value, or 0 without a T-bar module.
    // Threads: command.
    int Lever(int target, std::chrono::milliseconds duration);
    // Turns the dial of the first jog module by the ticks of `speed` once
    // per dial period until `duration` has passed (at least once). Returns
    // the ticks handed over, 0 for speed 0 or without a jog module.
    // Threads: command.
    int Jog(std::chrono::milliseconds duration, int speed);

    // The dial ticks per step of a speed in degrees: 72 ticks per turn,
    // the remainder modulo 360 keeps the speed's sign, truncated to -71..71.
    // Threads: any.
    static int8_t JogTicks(int speed);

private:
    static void SelectState(ModuleType type);
    std::shared_ptr<Module> GetModuleWithStateReady(ModuleType type);

    const std::atomic<bool>& _executing;
    IModules& _modules;
    ILogger* const _logger;
    CommandPause& _pause;
};

} // namespace Oru::DevireController
