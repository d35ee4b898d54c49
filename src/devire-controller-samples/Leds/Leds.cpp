// The LED walk sample's hooks and its colour step.
#include "Leds/Leds.h"

#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QObject>

namespace Oru::DevireController::Sample {

using Features::ILedsFeature;
using Features::KeyEventArgs;
using Features::KeysFeature;
using Features::SystemColor;

LedsApplication::LedsApplication(int argc, char** argv) : Application(argc, argv, "Leds", true, true, "")
{
}

void LedsApplication::SetColor(SystemColor color, int index)
{
    if (color == _color)
        return;
    _color = color;
    if (index < 0)
        ORU_LOG_INFO(_logger, "SetColor(" << static_cast<int>(color) << ')');
    else
        ORU_LOG_INFO(_logger, "SetColor(" << index << ',' << static_cast<int>(color) << ')');
    for (const std::shared_ptr<Module>& module : *_controller) {
        if (!module->Has<ILedsFeature>())
            continue;
        ILedsFeature& leds = module->Get<ILedsFeature>();
        if (index < 0) {
            leds.SetAll(color);
            continue;
        }
        const int count = leds.GetCount();
        if (index == 0 || index >= count)
            leds.SetAll(SystemColor::Black);
        if (index < count) {
            const Features::ColorRgb rgb = leds.GetPalette()[color];
            leds.Set(index, rgb, rgb);
        }
    }
}

void LedsApplication::Started()
{
    if (_ledCount > 0 || _stopping)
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
    int color = static_cast<int>(_color) + 1;
    if (color >= 5)
        color = 1;
    SetColor(static_cast<SystemColor>(color), _ledIndex);
    if (++_ledIndex >= _ledCount)
        _ledIndex = 0;
}

bool LedsApplication::OnConnected(const std::shared_ptr<Module>& module)
{
    if (!module->Has<ILedsFeature>()) {
        ORU_LOG_INFO(_logger, module->GetName() << " without leds.");
        return false;
    }
    ILedsFeature& leds = module->Get<ILedsFeature>();
    const int count = leds.GetCount();
    if (_ledCount < count)
        _ledCount = count;
    ORU_LOG_INFO(_logger, module->GetName() << ' ' << count << " leds.");
    leds.SetAll(SystemColor::Black);
    if (module->Has<KeysFeature>()) {
        KeysFeature* const keys = &module->Get<KeysFeature>();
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
