// The LED walk sample: White, Red, Green and Blue stepped across the modules' LEDs, one LED per main-loop pass, all dark at the end.
#pragma once

#include "Common/Application.h"

#include "Oru/DevireController/Features/SystemColor.h"

#include <atomic>

namespace Oru::DevireController::Sample {

class LedsApplication : public Application
{
public:
    LedsApplication(int argc, char** argv);

    // Marks `index` in `color` on every LED module of the controller, the
    // others dark when `index` is 0 or beyond a module's count; a negative
    // index marks all LEDs. Nothing when `color` is the last colour set.
    void SetColor(Features::SystemColor color, int index);

protected:
    // Stops the program when no module with LEDs was taken.
    void Started() override;
    // All LEDs dark.
    void Stopping() override;
    // The framework's pass, then one colour step.
    void Idle() override;
    // Takes modules with LEDs; key 0 stops the program.
    bool OnConnected(const std::shared_ptr<Module>& module) override;

    Features::SystemColor _color = Features::SystemColor::Black;
    // The largest LED count of the modules taken; never decreases. Raised on
    // the bus's thread for a later arrival while the main loop reads it.
    std::atomic<int> _ledCount{0};
    int _ledIndex = 0;
    bool _stopping = false;
};

} // namespace Oru::DevireController::Sample
