// The keys sample's hooks: the header line, the modules it takes and the lines it prints.
#include "Keys/Keys.h"

#include "Common/InputEcho.h"

#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QObject>

#include <iostream>

namespace Oru::DevireController::Sample {

using Features::ILedsFeature;
using Features::KeyEventArgs;
using Features::KeysFeature;
using Features::KeyState;
using Features::SystemColor;

// Echoes key, lever and dial input of the connected modules to the console. OnConnected decides
// which modules to take and passes those with keys to RegisterKeys, whose signal handlers lead to
// KeyEvent. KeyEvent then sets the key's LED and prints the module's key states under the header
// line from Banner.
bool isThreaded = true;

KeysApplication::KeysApplication(int argc, char** argv) : Application(argc, argv, "Keys", true, isThreaded, "")
{
}

void KeysApplication::Banner()
{
    ORU_LOG_INFO(_logger, _name << " sample ready "
                                << "tessolan mode\nPress Escape or ctrl+C on PC to stop application.\nPress any key on the remote.");
    // The digits number the state columns from 0 to 14, showing only the last digit from 10 on.
    std::cout << "handle   MODU 012345678901234\n";
}

bool KeysApplication::OnConnected(const std::shared_ptr<Module>& module)
{
    // Called before the key test, so a module with keys gets its lever and dial echoed as well.
    const bool leverOrDial = EchoLeverAndDial(*module);
    if (module->Has<KeysFeature>()) {
        RegisterKeys(*module);
    } else {
        ORU_LOG_INFO(_logger, module->GetName());
        if (!leverOrDial)
            return false;
    }
    // Only taken modules get here; a refused one keeps its LEDs as they were.
    if (module->Has<ILedsFeature>())
        module->Get<ILedsFeature>().SetAll(SystemColor::Black);
    return true;
}

void KeysApplication::Idle()
{
    Application::Idle();
}

void KeysApplication::InitializeController()
{
    Application::InitializeController();
}

void KeysApplication::RegisterKeys(Module& module)
{
    KeysFeature& keys = module.Get<KeysFeature>();
    ORU_LOG_INFO(_logger, module.GetName() << ' ' << keys.GetCount() << " keys.");
    // The handlers hold a plain pointer because the module owns the feature that calls them; a
    // shared pointer would keep the module alive through its own signal.
    Module* const raw = &module;
    QObject::connect(&keys, &KeysFeature::pressed,
                     [this, raw](const KeyEventArgs& args) { KeyEvent(*raw, args, "pressed"); });
    QObject::connect(&keys, &KeysFeature::released,
                     [this, raw](const KeyEventArgs& args) { KeyEvent(*raw, args, "released"); });
}

void KeysApplication::KeyEvent(Module& module, const KeyEventArgs& args, const char* /*what*/) const
{
    // Events of a module that is not in the Started state are dropped, with neither an LED change
    // nor a line.
    if (module.GetRunState() != Module::Started)
        return;
    if (module.Has<ILedsFeature>()) {
        ILedsFeature& leds = module.Get<ILedsFeature>();
        // JustPressed and Hold both count as down and give White; any other state, such as after a
        // release, gives Black.
        const bool down = args.state == KeyState::JustPressed || args.state == KeyState::Hold;
        const Features::ColorRgb color = leds.GetPalette()[down ? SystemColor::White : SystemColor::Black];
        // The key number serves as the LED index.
        leds.Set(args.key, color, color);
    }
    std::cout << module.GetHandle() << ' ' << module.GetShortName() << ' '
              << module.Get<KeysFeature>().GetStatesAsString() << std::endl;
}

} // namespace Oru::DevireController::Sample
