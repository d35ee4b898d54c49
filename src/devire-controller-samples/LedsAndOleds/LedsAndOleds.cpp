// The showcase sample's options, hooks, icon step and colour step.
#include "LedsAndOleds/LedsAndOleds.h"

#include "Common/IconWalk.h"
#include "Common/RaiseCount.h"
#include "Common/LedWalk.h"

#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QObject>

namespace Oru::DevireController::Sample {

using Features::ILedsFeature;
using Features::KeyEventArgs;
using Features::KeysFeature;
using Features::OledFeature;
using Features::SystemColor;

// Runs an icon walk and a colour walk side by side, each with its own index and its own largest
// count. OnConnected raises the counts and prepares the modules, and Idle advances both walks by
// one step per pass. Started gives up when no icon slots were counted.
OledsApplication::OledsApplication(int argc, char** argv) : Application(argc, argv, "Oled", true, true, "")
{
    // After the framework's options, so that "delay" has no effect here.
    _delay = 5000;
}

void OledsApplication::SetIcon(unsigned short icon, unsigned short slot)
{
    // The final true leaves out modules marked disconnected, matching the test in Idle.
    SetWalkIcon(*_controller, _logger, _first, _last, _icon, icon, slot, true);
}

void OledsApplication::SetColor(SystemColor color, int index)
{
    SetLedColor(*_controller, _logger, _color, color, index);
}

int OledsApplication::Parse(int argc, char** argv)
{
    // With only the program name given, neither parser runs and the defaults stay.
    if (argv == nullptr || argc < 2)
        return 0;
    // Both parsers run even if the first refuses; its non-zero result then takes precedence over
    // the framework's.
    const int refused = ParseIconRange(argc, argv, _first, _last, _icon);
    const int result = Application::Parse(argc, argv);
    return refused != 0 ? refused : result;
}

void OledsApplication::Started()
{
    if (_iconCount.load() != 0 || _stopping)
        return;
    _stopping = true;
    ORU_LOG_ERROR(_logger, "no module with oled\n");
    Stop();
}

void OledsApplication::Idle()
{
    Application::Idle();
    // One connected OLED module is enough to go on. Without one both walks pause, the colour walk
    // too, and later resume from the indexes they had reached.
    bool connected = false;
    for (const std::shared_ptr<Module>& module : *_controller) {
        if (module->Has<OledFeature>() && !module->IsDisconnected()) {
            connected = true;
            break;
        }
    }
    if (!connected)
        return;
    StepWalkIcon(*_controller, _logger, _first, _last, _icon, _iconIndex, _iconCount.load(), true);
    StepLedColor(*_controller, _logger, _color, _ledIndex, _ledCount.load());
}

bool OledsApplication::OnConnected(const std::shared_ptr<Module>& module)
{
    // This comes before the LED test, so a module refused below for lack of LEDs has already
    // counted towards _iconCount and keeps Started from stopping the program.
    if (!TakeOled(*module, _logger, _iconCount))
        return false;
    if (!module->Has<ILedsFeature>()) {
        ORU_LOG_INFO(_logger, module->GetName() << " without leds.");
        return false;
    }
    ILedsFeature& leds = module->Get<ILedsFeature>();
    const int count = leds.GetCount();
    RaiseCount(_ledCount, count);
    ORU_LOG_INFO(_logger, module->GetName() << ' ' << count << " leds.");
    leds.SetAll(SystemColor::Black);
    if (module->Has<KeysFeature>()) {
        KeysFeature* const keys = &module->Get<KeysFeature>();
        // Direct, so that Stop runs at once in the thread that emits the key press.
        QObject::connect(
            keys, &KeysFeature::pressed, keys, [this](const KeyEventArgs&) { Stop(); }, Qt::DirectConnection);
    }
    return true;
}

} // namespace Oru::DevireController::Sample
