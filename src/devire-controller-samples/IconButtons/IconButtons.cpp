// The icon-buttons sample's hooks and handlers.
#include "IconButtons/IconButtons.h"

#include "Common/LogId.h"
#include "Common/RaiseCount.h"

#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QObject>

#include <algorithm>
#include <iostream>

namespace Oru::DevireController::Sample {

using Features::ButtonsFeature;
using Features::DialEventArgs;
using Features::DialFeature;
using Features::IconButtonsFeature;
using Features::ILedsFeature;
using Features::KeyEventArgs;
using Features::KeysFeature;
using Features::LeverEventArgs;
using Features::LeverFeature;
using Features::OledFeature;
using Features::SystemColor;

namespace {

// Takes the colour from the palette of the LEDs being set and passes it for both colour arguments.
// The handlers pass the key number as `led`, so key 3 lights LED 3.
void SetLed(ILedsFeature& leds, int led, SystemColor color)
{
    const Features::ColorRgb rgb = leds.GetPalette()[color];
    leds.Set(led, rgb, rgb);
}

// A contrast step: 1 to 255 stay, 256 becomes 255, anything else 0.
int Bounded(int sum)
{
    // With steps of 32 from 128 the values run 160, 192, 224, then 256, which is held at 255. The
    // next sum, 287, gives 0, and the cycle goes on with 32.
    if (sum >= 1 && sum <= 255)
        return sum;
    return sum == 256 ? 255 : 0;
}

} // namespace

std::string ButtonsApplication::DefaultBeeperPath()
{
    // Gives "/sys/class/gpio/gpio42/value". Linux shows this file only while the pin is exported.
    return "/sys/class/gpio/gpio" + std::to_string(42) + "/value";
}

ButtonsApplication::ButtonsApplication(int argc, char** argv, const std::string& beeperPath)
    : Application(argc, argv, "Buttons", true, true, ""), _beeper(beeperPath)
{
}

void ButtonsApplication::Banner()
{
    ORU_LOG_INFO(_logger,
                 _name << " sample ready "
                       << "ctrl+C on PC to stop application.\nOn each key press, the corresponding led is switch on "
                          "(white)\nPress any key with icon to toggle highlighted/normal state\nPress Key 1 to stop "
                          "application\nPress Shift (second key on master) to toggle top/bottom icon\nPress Key 3 to "
                          "change contrast (with capslock, reset to default 128)\nPress Key 4 to display static screen "
                          "(1-4)\nPress Key 5 to display icons\nPress Key 7 on Master key to toggle beep\nPress Key 8 "
                          "on Master key to stop beep\nPress Key 9 to display this help again\nPress Key 10 right "
                          "Master key to switch layout\n");
    // Column heading for the lines KeyEvent prints: handle, short name and then the key states,
    // with the digits numbering the keys. It goes to standard output like those lines, while the
    // help text goes to the logger.
    std::cout << "handle    MODU 012345678901234\n";
}

void ButtonsApplication::Idle()
{
    Application::Idle();
    // The count is raised only for modules with icon buttons, so a keyboard without icons alone
    // does not keep the program running. It never falls, so unplugging the last such module later
    // does not trigger this stop. The flag keeps the error to one line if Idle runs again before
    // the program ends.
    if ((!_controller || _largestKeyCount < 1) && !_noModuleReported) {
        _noModuleReported = true;
        ORU_LOG_ERROR(_logger, "no module with icon buttons (keys + leds + oled)\n");
        Stop();
    }
}

bool ButtonsApplication::OnConnected(const std::shared_ptr<Module>& module)
{
    // The handlers refer to the module without owning it: the module owns the
    // features whose signals call them.
    Module* const raw = module.get();
    const bool lever = module->Has<LeverFeature>();
    if (lever) {
        // Shows the lever position as the progress bar of the module's own OLED, if it has one.
        // The OLED is looked up at each event, not at connection time.
        QObject::connect(&module->Get<LeverFeature>(), &LeverFeature::changed, [raw](const LeverEventArgs& args) {
            if (raw->Has<OledFeature>()) {
                OledFeature& oled = raw->Get<OledFeature>();
                oled.SetProgress(static_cast<uint8_t>(args.position));
                oled.SetProgressDirty(true);
            }
            LogId(std::cout, *raw) << ' ' << args.position;
        });
    }
    const bool dial = module->Has<DialFeature>();
    if (dial) {
        QObject::connect(&module->Get<DialFeature>(), &DialFeature::changed,
                         [raw](const DialEventArgs& args) { LogId(std::cout, *raw) << ' ' << args.value; });
    }
    // ButtonsFeature is tested before IconButtonsFeature, so both registration paths start from a
    // module that has ButtonsFeature, which KeyEvent later fetches without asking.
    if (!module->Has<ButtonsFeature>()) {
        ORU_LOG_INFO(_logger, module->GetName());
        // A module is refused only when it has no buttons, lever or dial. No handler has been
        // connected to it by then.
        if (!lever && !dial)
            return false;
    } else if (!module->Has<IconButtonsFeature>()) {
        RegisterButtons(*module);
    } else {
        RegisterButtonsWithIcons(*module);
    }
    // Runs for every accepted module with LEDs, after its registration, and leaves LED 0 dark.
    if (module->Has<ILedsFeature>())
        SetLed(module->Get<ILedsFeature>(), 0, SystemColor::Black);
    return true;
}

void ButtonsApplication::RegisterButtons(Module& module)
{
    ButtonsFeature& buttons = module.Get<ButtonsFeature>();
    ORU_LOG_INFO(_logger, module.GetName() << ' ' << buttons.GetKeys()->GetCount() << " buttons without icons.");
    Module* const raw = &module;
    QObject::connect(&buttons, &ButtonsFeature::pressed,
                     [this, raw](const KeyEventArgs& args) { OnButtonPressed(*raw, args); });
    QObject::connect(&buttons, &ButtonsFeature::released,
                     [this, raw](const KeyEventArgs& args) { OnButtonReleased(*raw, args); });
}

void ButtonsApplication::OnButtonPressed(Module& module, const KeyEventArgs& args)
{
    // Key numbers start at 0 while the help text counts from 1: case 1 is its "Key 2", the Shift
    // key.
    switch (args.key) {
    case 0:
        Stop();
        _capslock = !_capslock;
        break;
    case 1:
        // Works as a lock, not as a held shift: one press turns it on, the next turns it off. The
        // flag is shared, so it also changes what the icon keys of other modules do.
        _capslock = !_capslock;
        break;
    case 2:
        OnNextContrast(module);
        OnNextScreen(module);
        break;
    case 3:
        OnNextScreen(module);
        break;
    case 4:
        // Clears the full-screen picture on all accepted modules, whereas the icon modules' own
        // key 4 clears only its own OLED.
        HideFullscreen();
        break;
    case 5:
    case 9:
        OnNextLayout(module);
        break;
    case 6:
        // The beeper is active low: the first press sets the flag and writes '0', which sounds it,
        // and the second writes '1', which silences it.
        _beepToggle = !_beepToggle;
        _beeper.Write(_beepToggle ? '0' : '1');
        break;
    case 7:
        _beeper.Write('1');
        break;
    case 8:
        Banner();
        break;
    default:
        break;
    }
    // Reached by every key, including those without a command, so each press lights its LED.
    SetLed(*module.Get<ButtonsFeature>().GetLeds(), args.key, SystemColor::White);
    KeyEvent(module, args, "pressed");
}

void ButtonsApplication::OnButtonReleased(Module& module, const KeyEventArgs& args)
{
    // Key 1 keeps its white LED while the lock is on. The first press sets _capslock and its
    // release leaves the LED lit; the second press clears it and its release turns the LED off.
    if (!(args.key == 1 && _capslock))
        SetLed(*module.Get<ButtonsFeature>().GetLeds(), args.key, SystemColor::Black);
    KeyEvent(module, args, "released");
}

void ButtonsApplication::RegisterButtonsWithIcons(Module& module)
{
    IconButtonsFeature& buttons = module.Get<IconButtonsFeature>();
    const int keys = buttons.GetKeys()->GetCount();
    // Keeps the maximum: after a module with 10 keys, one with 7 leaves the count at 10. Idle
    // needs at least 1 here to let the program go on.
    RaiseCount(_largestKeyCount, keys);
    ORU_LOG_INFO(_logger,
                 module.GetName() << ' ' << keys << " buttons with " << buttons.GetIconButtonCount() << " icons.");
    OledFeature& oled = *buttons.GetOled();
    ORU_LOG_INFO(_logger, "  contrast: " << static_cast<int>(oled.GetContrast()));
    oled.SetProgress(0);
    oled.SetProgressDirty(true);
    // The icons are written before the signals are connected, so the first key press already
    // toggles an icon of the current layout.
    ApplyLayout(module);
    Module* const raw = &module;
    QObject::connect(&buttons, &IconButtonsFeature::pressed,
                     [this, raw](const KeyEventArgs& args) { OnIconPressed(*raw, args); });
    QObject::connect(&buttons, &IconButtonsFeature::released,
                     [this, raw](const KeyEventArgs& args) { OnIconReleased(*raw, args); });
}

void ButtonsApplication::OnIconPressed(Module& module, const KeyEventArgs& args)
{
    IconButtonsFeature& buttons = module.Get<IconButtonsFeature>();
    SetLed(*buttons.GetLeds(), args.key, SystemColor::White);
    const ModuleType type = module.GetType();
    std::cout << "ModuleType: " << static_cast<int>(type) << ' ' << ModuleTypeHelper::ToString(type) << std::endl;
    // Everything after this point, the contrast, screen and icon changes, needs the OLED. The
    // key's LED is already white by now.
    if (!module.Has<OledFeature>())
        throw Wy::Core::Exception::PreCondition(ORU_SOURCE_INFO, "PreCondition module->Has<OledFeature>()");
    // A T-bar has no command keys, so each of its keys toggles an icon.
    if (type != ModuleType::C_TBar) {
        switch (args.key) {
        case 0:
            Banner();
            // Leaves the switch without returning, so key 0 shows the help and also toggles its
            // icon. Keys 2 to 4 return: they toggle nothing and print no state line on the press,
            // only on the release.
            break;
        case 2:
            OnNextContrast(module);
            return;
        case 3:
            OnNextScreen(module);
            return;
        case 4:
            module.Get<OledFeature>().HideFullscreen();
            return;
        default:
            break;
        }
    }
    const auto key = static_cast<uint16_t>(args.key);
    // The lock set by key 1 of a module without icons chooses which of the key's two icons is
    // toggled.
    if (_capslock)
        buttons.ToggleTopIcon(key);
    else
        buttons.ToggleBottomIcon(key);
    KeyEvent(module, args, "pressed");
}

void ButtonsApplication::OnIconReleased(Module& module, const KeyEventArgs& args)
{
    // No exception for the lock here, unlike OnButtonReleased: an icon key's LED always goes dark
    // on release.
    SetLed(*module.Get<IconButtonsFeature>().GetLeds(), args.key, SystemColor::Black);
    KeyEvent(module, args, "released");
}

void ButtonsApplication::KeyEvent(Module& module, const KeyEventArgs& /*args*/, const char* /*what*/) const
{
    // Key events that arrive while the module is in another run state print nothing.
    if (module.GetRunState() != Module::Started)
        return;
    LogId(std::cout, module) << ' ' << module.Get<ButtonsFeature>().GetKeys()->GetStatesAsString() << std::endl;
}

void ButtonsApplication::ApplyLayout(Module& module) const
{
    OledFeature& oled = module.Get<OledFeature>();
    const ModuleType type = module.GetType();
    const Icon* const table = _layouts.Current()->GetIcons(type);
    // A type without a table in the current layout has all its slots cleared, so that no icon of
    // the previous layout stays behind.
    if (!table) {
        for (uint16_t slot = 0; slot < oled.GetSlotCount(); ++slot)
            oled.SetIcon(slot, 0, 0);
        return;
    }
    // The T-bar's tables are shorter than its OLED: the slots past them stay as they are.
    const int count = std::min(IconLayout::GetIconsCount(type), IconLayout::GetTableLength(type));
    // Checked before the first write, so an OLED with too few slots is left unchanged instead of
    // half filled.
    if (count > oled.GetSlotCount())
        throw Wy::Core::Exception::PreCondition(ORU_SOURCE_INFO, "PreCondition iconCount <= GetIconCount()");
    // The same table value goes to both icon arguments of a slot.
    for (int i = 0; i < count; ++i)
        oled.SetIcon(static_cast<uint16_t>(i), table[i], table[i]);
}

void ButtonsApplication::RefreshIcons()
{
    std::cout << "SetIcons\n";
    // Goes through all accepted modules, because they share one current layout. Modules without an
    // OLED are passed over, as ApplyLayout fetches that feature without asking.
    for (const std::shared_ptr<Module>& module : AcceptedModules()) {
        if (module->Has<OledFeature>())
            ApplyLayout(*module);
    }
}

void ButtonsApplication::OnNextLayout(Module& /*module*/)
{
    // The icons are rewritten only when Next reports success. The module whose key was pressed
    // plays no part, since the change applies to all.
    if (_layouts.Next())
        RefreshIcons();
}

void ButtonsApplication::SetScreen(int screen)
{
    // Compares with the last screen chosen by any module, not with what each OLED shows.
    if (screen == _screen)
        return;
    std::cout << "SetScreen " << screen + 1 << std::endl;
    _screen = screen;
    for (const std::shared_ptr<Module>& module : AcceptedModules()) {
        if (module->Has<OledFeature>())
            module->Get<OledFeature>().ShowFullscreen(static_cast<uint8_t>(screen));
    }
}

void ButtonsApplication::OnNextScreen(Module& module)
{
    // Screens run from 0 to 3 and wrap: from 2 the next is 3, from 3 it is 0. Starting at 0, the
    // first press shows screen 1.
    const int next = _screen + 1 >= 4 ? 0 : _screen + 1;
    // A module without an OLED steps all the others through SetScreen; one with an OLED changes
    // only its own. Both use the same _screen, so a press on one module moves the starting point
    // for the next press on another.
    if (!module.Has<OledFeature>()) {
        SetScreen(next);
        return;
    }
    LogId(std::cout, module) << "::SetScreen(" << next << ")\n";
    _screen = next;
    module.Get<OledFeature>().ShowFullscreen(static_cast<uint8_t>(next));
}

void ButtonsApplication::HideFullscreen()
{
    std::cout << "HideFullscreen\n";
    // _screen keeps its value, so the next screen key continues with the following screen and does
    // not start over.
    for (const std::shared_ptr<Module>& module : AcceptedModules()) {
        if (module->Has<OledFeature>())
            module->Get<OledFeature>().HideFullscreen();
    }
}

void ButtonsApplication::SetContrast(int contrast)
{
    // _contrast records only the value set for all modules together. An OLED changed by its own
    // key is not noted here, so it may differ until the next common step overwrites it.
    if (contrast == _contrast)
        return;
    std::cout << "SetContrast " << contrast << std::endl;
    _contrast = contrast;
    for (const std::shared_ptr<Module>& module : AcceptedModules()) {
        if (module->Has<OledFeature>())
            module->Get<OledFeature>().SetContrast(static_cast<uint8_t>(contrast));
    }
}

void ButtonsApplication::OnNextContrast(Module& module)
{
    // Without an OLED the step starts from the common _contrast and goes to all modules: 128
    // becomes 160 everywhere.
    if (!module.Has<OledFeature>()) {
        SetContrast(Bounded(_contrast + 32));
        return;
    }
    OledFeature& oled = module.Get<OledFeature>();
    // Here the step starts from this OLED's present contrast and changes no other module. With the
    // lock on, the key sets 128 again instead of stepping.
    const int value = _capslock ? 128 : Bounded(oled.GetContrast() + 32);
    LogId(std::cout, module) << "::SetContrast(" << value << ")\n";
    oled.SetContrast(static_cast<uint8_t>(value));
}

} // namespace Oru::DevireController::Sample
