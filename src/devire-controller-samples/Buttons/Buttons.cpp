// The buttons sample's hooks: the header line, the modules it takes, the buttons' LEDs and the lines it prints.
#include "Buttons/Buttons.h"

#include "Common/InputEcho.h"

#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QObject>

#include <iostream>

namespace Oru::DevireController::Sample {

using Features::ButtonsFeature;
using Features::ILedsFeature;
using Features::KeyEventArgs;
using Features::SystemColor;

namespace {

// The button's LED in the palette colour of `color`, as main and alternate colour.
void SetLed(const ButtonsFeature& buttons, int key, SystemColor color)
{
    // The pointer is dereferenced as it is, so the feature must have LEDs when this is called.
    ILedsFeature& leds = *buttons.GetLeds();
    const Features::ColorRgb rgb = leds.GetPalette()[color];
    // With both colours equal there is nothing to alternate between, so the LED shows steadily.
    leds.Set(key, rgb, rgb);
}

} // namespace

ButtonsApplication::ButtonsApplication(int argc, char** argv) : Application(argc, argv, "Buttons", true, true, "")
{
}

void ButtonsApplication::Banner()
{
    ORU_LOG_INFO(_logger, _name << " sample ready "
                                << "tessolan mode\nctrl+C on PC to stop application.\nPress any key on the remote.");
    // Column heads for the lines of KeyEvent: handle, short name and one state string.
    std::cout << "handle    MODU 012345678901234\n";
}

bool ButtonsApplication::OnConnected(const std::shared_ptr<Module>& module)
{
    // Called for each module, with or without buttons; the result decides below whether one
    // without buttons is kept.
    const bool leverOrDial = EchoLeverAndDial(*module);
    if (module->Has<ButtonsFeature>()) {
        RegisterButtons(*module);
    } else {
        ORU_LOG_INFO(_logger, module->GetName());
        if (!leverOrDial)
            return false;
    }
    // Reached only for accepted modules, whose LEDs start dark until a press lights one.
    if (module->Has<ILedsFeature>())
        module->Get<ILedsFeature>().SetAll(SystemColor::Black);
    return true;
}

void ButtonsApplication::Idle()
{
    Application::Idle();
}

void ButtonsApplication::RegisterButtons(Module& module)
{
    ButtonsFeature& buttons = module.Get<ButtonsFeature>();
    ORU_LOG_INFO(_logger, module.GetName() << ' ' << buttons.GetKeys()->GetCount() << " buttons.");
    // The handlers hold plain pointers, so a connection does not keep the module alive; the
    // application must outlive it as well.
    Module* const raw = &module;
    ButtonsFeature* const feature = &buttons;
    QObject::connect(&buttons, &ButtonsFeature::pressed, [this, raw, feature](const KeyEventArgs& args) {
        // The LED changes even when KeyEvent then prints nothing.
        SetLed(*feature, args.key, SystemColor::White);
        KeyEvent(*raw, args, "pressed");
    });
    QObject::connect(&buttons, &ButtonsFeature::released, [this, raw, feature](const KeyEventArgs& args) {
        SetLed(*feature, args.key, SystemColor::Black);
        KeyEvent(*raw, args, "released");
    });
}

void ButtonsApplication::KeyEvent(Module& module, const KeyEventArgs& /*args*/, const char* /*what*/) const
{
    // Events outside the started state print no line.
    if (module.GetRunState() != Module::Started)
        return;
    // Prints the states of all the module's keys, not the single event, so press and release lines
    // differ only in that string. endl flushes each line at once.
    std::cout << module.GetHandle() << ' ' << module.GetShortName() << ' '
              << module.Get<ButtonsFeature>().GetKeys()->GetStatesAsString() << std::endl;
}

} // namespace Oru::DevireController::Sample
