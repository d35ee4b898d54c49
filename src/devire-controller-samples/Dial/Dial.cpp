// The dial sample's hooks: the modules it takes, the brake requests and the dial lines.
#include "Dial/Dial.h"

#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LedsFeature.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QObject>

namespace Oru::DevireController::Sample {

using Features::ColorRgb;
using Features::DialEventArgs;
using Features::DialFeature;
using Features::KeyEventArgs;
using Features::KeysFeature;
using Features::LedsFeature;
using Features::SystemColor;

DialApplication::DialApplication(int argc, char** argv) : Application(argc, argv, "Dial", true, true, "") {}

void DialApplication::Banner()
{
    ORU_LOG_INFO(_logger, _name << " sample ready "
                                << "tessolan mode\nEscape or ctrl+C on PC to stop application.\n"
                                   "On the remote, use the dial and press any key to brake (b key on PC).");
}

void DialApplication::OnKeyPressed(int key)
{
    // Every byte is dropped until a dial is remembered, so even the framework's own keys reach
    // Application::OnKeyPressed only after OnConnected has stored a dial module.
    if (!_dial.Remembered())
        return;
    switch (key) {
    case 'b':
        Brake(true);
        break;
    case 'B':
        Brake(false);
        break;
    case 'z':
    case 'Z':
        _dial.ResetAngle();
        ORU_LOG_INFO(_logger, "angle = 0");
        break;
    // Only bytes the sample does not use itself go on to the framework.
    default:
        Application::OnKeyPressed(key);
        break;
    }
}

bool DialApplication::OnConnected(const std::shared_ptr<Module>& module)
{
    // The handlers refer to the module without owning it: the module owns the
    // features whose signals call them, so a share would keep it alive for ever.
    Module* const raw = module.get();
    // Set by the keys branch, so that a module with keys but no dial is still taken at the early
    // return below.
    bool taken = false;
    if (module->Has<KeysFeature>()) {
        KeysFeature& keys = module->Get<KeysFeature>();
        keys.SetNotificationPeriod(100);
        QObject::connect(&keys, &KeysFeature::pressed,
                         [this, raw](const KeyEventArgs& args) { KeyPressed(*raw, args); });
        // Only the plain LED feature: the protocol's modules have their own.
        if (module->Has<LedsFeature>()) {
            LedsFeature& leds = module->Get<LedsFeature>();
            // Order matters: all LEDs turn red first, then LED 0 is overwritten with black.
            // KeyPressed later turns single LEDs white and nothing here turns them back.
            leds.SetAll(SystemColor::Red);
            const ColorRgb black = leds.GetPalette()[SystemColor::Black];
            leds.Set(0, black, black);
        }
        taken = true;
    }
    if (!module->Has<DialFeature>()) {
        ORU_LOG_INFO(_logger, module->GetHandle() << ' ' << module->GetShortName() << ' ' << module->GetName()
                                                  << " has no dial.");
        return taken;
    }
    ORU_LOG_INFO(_logger, module->GetHandle() << ' ' << module->GetShortName() << ' ' << module->GetName() << '.');
    // Must come before Brake(true) at the end, because Brake names no module and acts on whichever
    // dial is remembered. With two dial modules, the second replaces the first here.
    _dial.Remember(module);
    DialFeature& dial = module->Get<DialFeature>();
    dial.SetNotificationPeriod(50);
    // Show gets the release as a callback and so decides when turning lets go of the brake. The
    // callback goes through Brake and therefore reaches the remembered dial, while the event
    // itself belongs to the module in raw.
    QObject::connect(&dial, &DialFeature::changed, [this, raw](const DialEventArgs& args) {
        _dial.Show(*raw, args, [this] { Brake(false); });
    });
    // A newly announced dial starts braked.
    Brake(true);
    return true;
}

void DialApplication::Brake(bool on)
{
    _dial.Brake(on);
}

void DialApplication::KeyPressed(Module& module, const KeyEventArgs& args)
{
    Brake(true);
    // The brake works for a module without LEDs too, since the key may sit on another module than
    // the dial. The key number doubles as the LED index.
    if (module.Has<LedsFeature>()) {
        LedsFeature& leds = module.Get<LedsFeature>();
        const ColorRgb white = leds.GetPalette()[SystemColor::White];
        leds.Set(args.key, white, white);
    }
}

} // namespace Oru::DevireController::Sample
