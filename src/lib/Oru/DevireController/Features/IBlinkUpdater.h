// The blink rhythm that a module keeps for the LEDs and OLED icons of all modules.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace Oru::DevireController::Features {

// An interface with state: the implementer reads and writes the fields.
class IBlinkUpdater
{
public:
    IBlinkUpdater();
    virtual ~IBlinkUpdater();

    // 0 switches blinking off.
    // Threads: main, bus.
    virtual void SetBlinkInterval(uint16_t milliseconds) = 0;

protected:
    // When the blink flag was last raised, or the interval last set. Touched
    // only on the module's dispatching thread.
    std::chrono::steady_clock::time_point _lastBlink;
    // Period of the rhythm in milliseconds; 0 means no blinking. Same thread as _lastBlink.
    uint16_t _blinkInterval = 0;
    // Raised by the dispatching thread when an interval has elapsed, cleared
    // by the thread that toggled the blink phase.
    std::atomic<bool> _blinkFlag{false};
};

} // namespace Oru::DevireController::Features
