// The dial a program brakes: the remembered dial module, the running angle and one line per dial event.
#pragma once

#include "Common/HeldModule.h"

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
// main loop's handlers brake it; the angle is the main thread's alone.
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
    // Threads: main.
    void Brake(bool on) const;
    // The same for the dial of `module`.
    // Threads: main.
    static void Brake(const Module& module, bool on);

    // One dial event of `module`: a turn first calls `release`, then adds its
    // step to the angle; the event's line goes to standard output, flushed.
    // Threads: main.
    void Show(const Module& module, const Features::DialEventArgs& args, const std::function<void()>& release);

    // Threads: main.
    int Angle() const { return _angle; }
    // Threads: main.
    void ResetAngle() { _angle = 0; }

private:
    HeldModule _module;
    // The sum of the steps since the start or the last reset; never wrapped.
    int _angle = 0;
};

} // namespace Oru::DevireController::Sample
