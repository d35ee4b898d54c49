// The dial a program brakes: the remembered dial module, the running angle and one line per dial event.
#pragma once

#include "Common/HeldModule.h"

#include <atomic>
#include <functional>
#include <memory>

namespace Oru::DevireController {
class Module;
namespace Features {
struct DialEventArgs;
}
} // namespace Oru::DevireController

namespace Oru::DevireController::Sample {

// The module is remembered on a waiter thread for later arrivals while the
// main loop's handlers brake it. Dial events come on the main thread, or on
// the test driver's command thread for its modules, while the terminal's
// keys reset the angle on the main thread: the angle is an atomic.
class BrakedDial
{
public:
    // The dial to brake from now on, in place of an earlier one; it stays
    // remembered after it left the bus.
    // Threads: main, dispatcher.
    void Remember(std::shared_ptr<Module> module);
    // The remembered module; null before the first.
    // Threads: any.
    std::shared_ptr<Module> Remembered() const;

    // Asks the remembered module's dial to brake (true) or to release;
    // nothing without a remembered module or when the dial reports `on` already.
    // Threads: main, command.
    void Brake(bool on) const;
    // The same for the dial of `module`.
    // Threads: main, command.
    static void Brake(const Module& module, bool on);

    // One dial event of `module`: a turn first calls `release`, then adds its
    // step to the angle; the event's line goes to standard output, flushed.
    // Threads: main, command.
    void Show(const Module& module, const Features::DialEventArgs& args, const std::function<void()>& release);

    // Threads: any.
    void ResetAngle() { _angle.store(0); }

private:
    HeldModule _module;
    // The sum of the steps since the start or the last reset; never wrapped.
    std::atomic<int> _angle{0};
};

} // namespace Oru::DevireController::Sample
