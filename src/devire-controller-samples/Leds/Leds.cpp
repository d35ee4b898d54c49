// The LED walk sample's hooks and its colour step.
#include "Leds/Leds.h"

#include "Common/LedWalk.h"
#include "Common/RaiseCount.h"

#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QObject>

namespace Oru::DevireController::Sample {

using Features::ILedsFeature;
using Features::KeyEventArgs;
using Features::KeysFeature;
using Features::SystemColor;

// Walks colours across the LEDs of the connected modules until it is stopped. OnConnected darkens
// a module's LEDs and raises _ledCount, which Idle passes to StepLedColor together with the colour
// and index that carry the walk from pass to pass. Started ends the program if that count is still
// zero.
LedsApplication::LedsApplication(int argc, char** argv) : Application(argc, argv, "Leds", true, true, "")
{
}

void LedsApplication::SetColor(SystemColor color, int index)
{
    SetLedColor(*_controller, _logger, _color, color, index);
}

void LedsApplication::Started()
{
    // _stopping keeps a repeated call from logging the error and stopping again.
    if (_ledCount.load() > 0 || _stopping)
        return;
    _stopping = true;
    ORU_LOG_ERROR(_logger, "no module with leds\n");
    Stop();
}

void LedsApplication::Stopping()
{
    SetColor(SystemColor::Black, -1);
}

void LedsApplication::Idle()
{
    Application::Idle();
    StepLedColor(*_controller, _logger, _color, _ledIndex, _ledCount.load());
}

bool LedsApplication::OnConnected(const std::shared_ptr<Module>& module)
{
    if (!module->Has<ILedsFeature>()) {
        ORU_LOG_INFO(_logger, module->GetName() << " without leds.");
        return false;
    }
    ILedsFeature& leds = module->Get<ILedsFeature>();
    const int count = leds.GetCount();
    // The count keeps the maximum, so modules with 10 and then 7 LEDs leave it at 10.
    RaiseCount(_ledCount, count);
    ORU_LOG_INFO(_logger, module->GetName() << ' ' << count << " leds.");
    leds.SetAll(SystemColor::Black);
    if (module->Has<KeysFeature>()) {
        KeysFeature* const keys = &module->Get<KeysFeature>();
        // The direct connection runs Stop in the emitting thread without waiting for an event
        // loop, and the feature as context ends the connection with its own lifetime.
        QObject::connect(
            keys, &KeysFeature::pressed, keys,
            [this](const KeyEventArgs& args) {
                if (args.key == 0)
                    Stop();
            },
            Qt::DirectConnection);
    }
    return true;
}

} // namespace Oru::DevireController::Sample
