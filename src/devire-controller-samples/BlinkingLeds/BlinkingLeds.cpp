// The twinkle sample's hooks and its blink toggle.
#include "BlinkingLeds/BlinkingLeds.h"

#include "Common/RaiseCount.h"

#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QObject>

namespace Oru::DevireController::Sample {

using Features::ILedsFeature;
using Features::KeyEventArgs;
using Features::KeysFeature;
using Features::SystemColor;

// Sets every LED of an accepted module to alternate between white and black, and lets key presses
// change the controller's blink speed. OnConnected records the LED count that Idle later checks;
// while it is still 0, Idle ends the program.
BlinkingLedsApplication::BlinkingLedsApplication(int argc, char** argv)
    : Application(argc, argv, "Leds", true, true, "")
{
}

void BlinkingLedsApplication::Idle()
{
    Application::Idle();
    if (_ledCount.load() > 0 || _stopping)
        return;
    // Set before Stop, so that further idle passes neither log the error nor stop again.
    _stopping = true;
    ORU_LOG_ERROR(_logger, "no module with leds\n");
    Stop();
}

bool BlinkingLedsApplication::OnConnected(const std::shared_ptr<Module>& module)
{
    if (!module->Has<ILedsFeature>())
        return false;
    ILedsFeature& leds = module->Get<ILedsFeature>();
    const int count = leds.GetCount();
    RaiseCount(_ledCount, count);
    ORU_LOG_INFO(_logger, module->GetName() << ' ' << count << " leds.");
    leds.SetAll(SystemColor::White, SystemColor::Black);
    if (module->Has<KeysFeature>()) {
        KeysFeature* const keys = &module->Get<KeysFeature>();
        // The direct connection runs the toggle in the thread that emits the press.
        QObject::connect(
            keys, &KeysFeature::pressed, keys,
            [this](const KeyEventArgs&) {
                // One flag for every key of every module.
                static bool fastBlink = false;
                // Toggled before use: the first press selects 100 ms, the second 1000 ms again.
                fastBlink = !fastBlink;
                _controller->SetBlinkInterval(fastBlink ? 100 : 1000);
            },
            Qt::DirectConnection);
    }
    return true;
}

} // namespace Oru::DevireController::Sample
