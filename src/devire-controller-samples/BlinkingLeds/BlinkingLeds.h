// The twinkle sample: every LED flashes white, and any module key switches the blink interval between 100 ms and 1000 ms.
#pragma once

#include "Common/Application.h"

#include <atomic>

namespace Oru::DevireController::Sample {

class BlinkingLedsApplication : public Application
{
public:
    BlinkingLedsApplication(int argc, char** argv);

protected:
    // The framework's pass, then the stop when no module with LEDs was taken.
    void Idle() override;
    // Takes modules with LEDs; every key toggles the blink interval.
    bool OnConnected(const std::shared_ptr<Module>& module) override;

    // The largest LED count of the modules taken; never decreases. Raised on
    // the bus's thread for a later arrival while the main loop reads it.
    std::atomic<int> _ledCount{0};
    bool _stopping = false;
};

} // namespace Oru::DevireController::Sample
