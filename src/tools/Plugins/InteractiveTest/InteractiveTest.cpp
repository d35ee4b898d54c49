// The workbench's options, help, module registration, key handlers, icons, screens, contrast and beeper.
#include "InteractiveTest/InteractiveTest.h"

#include "Common/LogId.h"
#include "InteractiveTest/BigKeysLayout.h"
#include "InteractiveTest/EmptyLayout.h"
#include "InteractiveTest/KeysLayout.h"
#include "InteractiveTest/LegacyLayout.h"
#include "InteractiveTest/TopBottomLayout.h"
#include "InteractiveTest/TrainLayout.h"
#include "InteractiveTest/TrainLeds.h"

#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/KeyState.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/Wy/Core/DecimalOption.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QObject>

#include <strings.h>

#include <cstdlib>
#include <iostream>

namespace Oru::DevireController::Sample {

using Features::ButtonsFeature;
using Features::IconButtonsFeature;
using Features::ILedsFeature;
using Features::KeyEventArgs;
using Features::KeysFeature;
using Features::KeyState;
using Features::OledFeature;
using Features::SystemColor;
using Wy::Core::MutexLock;

namespace {

// The colour is looked up in the palette of the same LED feature it is written to, and the one RGB
// value fills both colour arguments of Set.
void SetLed(ILedsFeature& leds, int led, SystemColor color)
{
    const Features::ColorRgb rgb = leds.GetPalette()[color];
    leds.Set(led, rgb, rgb);
}

// The option word without one or two leading '-' or '/'.
const char* OptionText(const char* argument)
{
    // "icon", "-icon", "--icon" and "/icon" all come out as "icon", while a third dash would stay.
    // The terminating zero matches neither character, so an empty argument ends the loop at once.
    // The result points into the argument and is not a copy.
    for (int i = 0; i < 2 && (*argument == '-' || *argument == '/'); ++i)
        ++argument;
    return argument;
}

} // namespace

// The result is "/sys/class/gpio/gpio42/value", a file the Linux kernel provides only once that
// GPIO has been exported.
std::string InteractiveTest::DefaultBeeperPath()
{
    return "/sys/class/gpio/gpio" + std::to_string(42) + "/value";
}

// The result stays within 0 to 255, so callers can narrow it to uint8_t. With a step of 32, 128
// gives 160, 224 gives 255 because 256 is pulled back to the maximum, and 255 gives 0 because 287
// is out of range. Repeated calls therefore run through the whole range and start over.
int InteractiveTest::IncrementContrast(int value, int step)
{
    const int sum = value + step;
    if (sum >= 1 && sum <= 255)
        return sum;
    return sum == 256 ? 255 : 0;
}

InteractiveTest::InteractiveTest(int argc, char** argv, const std::string& beeperPath)
    : Application(argc, argv, "InteractiveTest", true, true, "/usr/share/config/devire-log.cfg"), _beeper(beeperPath)
{
    _applicationWebServer = true;
    SetLeverFiltering(false);
    DeactivateOledBlinking();
}

// Picks out the workbench's own options, then hands the full, unchanged argument list to
// Application::Parse. A refused icon number does not stop the loop: the remaining options still
// take effect and the refusal shows only in the return value of 1.
int InteractiveTest::Parse(int argc, char** argv)
{
    if (argc < 2 || argv == nullptr)
        return 0;
    uint16_t icon = 0;
    bool refused = false;
    for (int i = 1; i < argc; ++i) {
        const char* const option = OptionText(argv[i]);
        // Only the first six letters are compared, so that the name can be attached, as in
        // "layout=Keys" or "layout:Keys", where it starts at offset 7. Without a separator the
        // next argument is taken as the name and skipped by the loop.
        if (strncasecmp(option, "layout", 6) == 0) {
            if (option[6] == ':' || option[6] == '=')
                _layouts.SetCurrent(option + 7);
            else if (i + 1 < argc)
                _layouts.SetCurrent(argv[++i]);
        } else if (strcasecmp(option, "iconIndex") == 0 || strcasecmp(option, "icon") == 0) {
            // An icon number outside 16 bits is refused, not wrapped.
            if (i + 1 < argc && !Oru::Wy::Core::ReadDecimal(argv[i + 1], icon))
                refused = RefuseOption(std::string(argv[i]) + " " + argv[i + 1]) != 0;
            // The value is stepped over even when it was refused, otherwise the loop would read it
            // as an option.
            if (i + 1 < argc)
                ++i;
        } else if (strcasecmp(option, "monitoring") == 0) {
            _monitoring = true;
        } else if (strcasecmp(option, "nomonitoring") == 0) {
            _monitoring = false;
        }
    }
    // This runs with 0 when no icon option was given. SetIconIndex selects the single icon layout
    // only if the number differs from the one already set, so an unchanged number leaves a layout
    // chosen above in place.
    SetIconIndex(icon);
    const int result = Application::Parse(argc, argv);
    return refused ? 1 : result;
}

int InteractiveTest::Initialize()
{
    // The layouts must exist before Application::Initialize, because registering a module with
    // icons draws the current layout straight away. The same object is kept in _oneIcon and in the
    // list, so a new icon number set through the one is what the other draws.
    _oneIcon = std::make_shared<OneIconLayout>();
    // Positions matter: SetIconIndex selects _oneIcon by index 1, and index 0 is the layout shown
    // at the start.
    _layouts._layouts = {std::make_shared<BigKeysLayout>(), _oneIcon,
                         std::make_shared<TopBottomLayout>(), std::make_shared<EmptyLayout>(),
                         std::make_shared<KeysLayout>(), std::make_shared<TrainLayout>(),
                         std::make_shared<LegacyLayout>()};
    _layouts._current = 0;
    _ledsLayout = std::make_shared<TrainLeds>();
    const int result = Application::Initialize();
    // This acts only when the Train layout is current, so with the starting index of 0 it returns
    // without touching an LED.
    RefreshLeds();
    return result;
}

void InteractiveTest::Started()
{
    ShowHelp();
    // ShowHelp asks for the next key event to be skipped, which suits a help key but not this call
    // at startup. Clearing the flag afterwards keeps the user's first key from being dropped.
    _skipNextKey = false;
}

void InteractiveTest::Stopping()
{
    // Dropping these references keeps the application from holding modules alive. KeysModule and
    // DialModule return null from here on unless a module connects again, so callers have to test
    // the result.
    MutexLock lock(_modulesMutex);
    _keysModule.reset();
    _dialModule.reset();
    _leverModule.reset();
}

void InteractiveTest::ShowLayouts()
{
    std::cout << "layout=name\n";
    _layouts.Enumerate([](int index, const std::string& name) {
        std::cout << "  " << index << ' ' << name << '\n';
        return true;
    });
}

void InteractiveTest::ShowHelp()
{
    ShowLayouts();
    if (_testDriver) {
        std::cout << _name << "TestDriver MODE\nPress SHIFT (second key on top bar) to toggle top icon\n";
    } else {
        std::cout << _name
                  << "To stop application: press MENU (top left key on remote)\n  or Escape / ctrl+C on a connected "
                     "keyboard.\nOn each key press, the corresponding led is switched on (white)\nPress any key "
                     "with icon to toggle highlighted/normal state\nPress SHIFT (second key on top bar) to toggle "
                     "top/bottom icon capslock "
                  << (_capslock ? 1 : 0)
                  << "\nPress Key 2 to display a single icon\nPress Key 3 to change contrast (with capslock, reset "
                     "to default 128)\nPress Key 4 to display static screen (1-4)\nPress Key 5 to display "
                     "icons\nPress Key 7 on top bar to toggle beep\nPress Key 8 on top bar key to stop beep\nPress "
                     "Key 9 on top bar to display this help again\nPress Key 10 on top bar to switch icons "
                     "layout\nMove the dial and the lever\n"
                  << "Press any LEVER key to toggle filtering " << (_leverFiltering ? "ON" : "OFF") << '\n';
    }
    Application::ShowHelp();
    if (_monitoring)
        std::cout << "\nhandle   MODU 012345678901234\n";
    // The key that asked for help would otherwise print its state line directly under the help
    // text. Both press handlers call KeyEvent after ShowHelp, and that call uses up the flag.
    _skipNextKey = true;
}

// Returns a copy of the pointer made under the lock, so the module stays alive for the caller even
// if Stopping resets the member meanwhile.
std::shared_ptr<Module> InteractiveTest::KeysModule() const
{
    MutexLock lock(_modulesMutex);
    return _keysModule;
}

std::shared_ptr<Module> InteractiveTest::DialModule() const
{
    MutexLock lock(_modulesMutex);
    return _dialModule;
}

// The checks are independent, so a module with a lever and icon buttons is registered for both.
// Each lock covers just the assignment and is released before the registration call, which keeps
// the mutex from being held while handlers are connected and icons are drawn.
bool InteractiveTest::OnConnected(const std::shared_ptr<Module>& module)
{
    if (module->Has<Features::LeverFeature>()) {
        {
            MutexLock lock(_modulesMutex);
            _leverModule = module;
        }
        RegisterLever(*module);
    }
    if (module->Has<Features::DialFeature>()) {
        {
            MutexLock lock(_modulesMutex);
            _dialModule = module;
        }
        RegisterDial(*module);
    }
    if (!module->Has<ButtonsFeature>()) {
        ORU_LOG_INFO(_logger, module->GetName());
    } else if (!module->Has<IconButtonsFeature>()) {
        {
            MutexLock lock(_modulesMutex);
            // The first module with buttons but no icons is kept, and later ones do not replace
            // it. The lever and dial members above take the latest module instead.
            if (!_keysModule)
                _keysModule = module;
        }
        RegisterButtons(*module);
    } else {
        RegisterButtonsWithIcons(*module);
    }
    if (module->Has<ILedsFeature>())
        module->Get<ILedsFeature>().SetAll(SystemColor::Black);
    return true;
}

void InteractiveTest::RegisterButtons(Module& module)
{
    if (!module.Has<ButtonsFeature>())
        throw Wy::Core::Exception::PreCondition(ORU_SOURCE_INFO, "PreCondition module.Has<ButtonsFeature>()",
                                                "Module with Keys and Leds expected");
    ButtonsFeature& buttons = module.Get<ButtonsFeature>();
    ORU_LOG_INFO(_logger, static_cast<const void*>(&module) << ' ' << module.GetName() << ' '
                                                            << buttons.GetKeys()->GetCount()
                                                            << " buttons without icons.");
    // The handlers refer to the module without owning it: the module owns the
    // features whose signals call them.
    Module* const raw = &module;
    // There is no receiver object in this connection, so it lasts until the sender is destroyed.
    // The application must therefore outlive any signal from the module.
    QObject::connect(&buttons, &ButtonsFeature::pressed,
                     [this, raw](const KeyEventArgs& args) { OnButtonPressed(*raw, args); });
    QObject::connect(&buttons, &ButtonsFeature::released,
                     [this, raw](const KeyEventArgs& args) { OnButtonReleased(*raw, args); });
}

// Key numbers start at 0 while the help text counts from 1, so case 6 is the help's "Key 7". The
// LED is lit and the event reported after the command has run, including for the key that stops
// the application.
void InteractiveTest::OnButtonPressed(Module& module, const KeyEventArgs& args)
{
    SystemColor color = SystemColor::White;
    if (_testDriver) {
        if (args.key == 1) {
            // In test driver mode shift is a latch for one use: it makes the next icon press act
            // on the top icon until a button release clears it. Normal mode toggles capslock
            // instead.
            _shiftLatch = true;
            color = SystemColor::Green;
        }
    } else {
        switch (args.key) {
        case 0:
            Stop();
            break;
        case 1:
            _capslock = !_capslock;
            color = SystemColor::Green;
            break;
        case 2:
            OnNextContrast(module);
            break;
        case 3:
            OnNextScreen(module);
            break;
        case 4:
            HideFullscreen();
            break;
        case 5:
        case 8:
            ShowHelp();
            break;
        case 6:
            SetBeep(!_beep);
            break;
        case 7:
            SetBeep(false);
            break;
        case 9:
            OnNextLayout(module);
            break;
        default:
            break;
        }
    }
    SetLed(*module.Get<ButtonsFeature>().GetLeds(), args.key, color);
    KeyEvent(module, args, "pressed");
}

void InteractiveTest::OnButtonReleased(Module& module, const KeyEventArgs& args)
{
    // The release of any button clears the latch, not just that of the shift key. The shift LED is
    // on the module held in _keysModule, which may differ from the one sending this event, so it
    // is switched off there. Without such a module the latch stays set.
    if (_shiftLatch) {
        if (const std::shared_ptr<Module> keys = KeysModule()) {
            _shiftLatch = false;
            SetLed(*keys->Get<ButtonsFeature>().GetLeds(), 1, SystemColor::Black);
        }
    }
    // The shift LED doubles as the capslock indicator. The press that turns capslock on leaves it
    // green after release, and the release after the second press, with capslock off again, turns
    // it black.
    if (!(args.key == 1 && (_capslock || _shiftLatch)))
        SetLed(*module.Get<ButtonsFeature>().GetLeds(), args.key, SystemColor::Black);
    KeyEvent(module, args, "released");
}

void InteractiveTest::RegisterButtonsWithIcons(Module& module)
{
    if (!module.Has<IconButtonsFeature>())
        throw Wy::Core::Exception::PreCondition(ORU_SOURCE_INFO, "PreCondition module.Has<IconButtonsFeature>()",
                                                "Module with Keys and Oled expected");
    IconButtonsFeature& buttons = module.Get<IconButtonsFeature>();
    const int keys = buttons.GetKeys()->GetCount();
    // Keeps the maximum over all modules registered so far, so a smaller module connecting later
    // does not lower it.
    if (keys > _largestKeyCount)
        _largestKeyCount = keys;
    ORU_LOG_INFO(_logger,
                 module.GetName() << ' ' << keys << " buttons with " << buttons.GetIconButtonCount() << " icons.");
    if (module.Has<Features::LeverFeature>())
        SetLeverProgress(module);
    // The module gets the current layout before its signals are connected, so a key press finds
    // icons to toggle.
    _layouts.Current()->SetIcons(module, IconLayout::None);
    Module* const raw = &module;
    QObject::connect(&buttons, &IconButtonsFeature::pressed,
                     [this, raw](const KeyEventArgs& args) { OnIconPressed(*raw, args); });
    QObject::connect(&buttons, &IconButtonsFeature::released,
                     [this, raw](const KeyEventArgs& args) { OnIconReleased(*raw, args); });
}

void InteractiveTest::OnIconPressed(Module& module, const KeyEventArgs& args)
{
    IconButtonsFeature& buttons = module.Get<IconButtonsFeature>();
    SetLed(*buttons.GetLeds(), args.key, SystemColor::White);
    if (!module.Has<OledFeature>())
        throw Wy::Core::Exception::PreCondition(ORU_SOURCE_INFO, "PreCondition module.Has<OledFeature>()");
    // On these modules keys 1 to 4 are commands that return early, so their press toggles no icon
    // and reaches no KeyEvent. Key 0 shows the help and then goes on to toggle its icon. In test
    // driver mode, and on a C_TBar module, each key simply toggles icons.
    if (!_testDriver && module.GetType() != ModuleType::C_TBar) {
        switch (args.key) {
        case 0:
            ShowHelp();
            break;
        case 1:
            OnNextIcon();
            return;
        case 2:
            OnNextContrast(module);
            return;
        case 3:
            OnNextScreen(module);
            return;
        case 4:
            OnNextLayout(module);
            return;
        default:
            break;
        }
    }
    const auto key = static_cast<uint16_t>(args.key);
    // A big layout uses both icons of a key as one picture, so they have to change together.
    // Otherwise shift or capslock selects the top icon, and the bottom one is toggled without
    // them.
    if (_layouts.Current()->IsBig()) {
        buttons.ToggleTopIcon(key);
        buttons.ToggleBottomIcon(key);
    } else if (_shiftLatch || _capslock) {
        buttons.ToggleTopIcon(key);
    } else {
        buttons.ToggleBottomIcon(key);
    }
    KeyEvent(module, args, "pressed");
}

void InteractiveTest::OnIconReleased(Module& module, const KeyEventArgs& args)
{
    SetLed(*module.Get<IconButtonsFeature>().GetLeds(), args.key, SystemColor::Black);
    KeyEvent(module, args, "released");
}

// Handles presses and releases from both kinds of button module. A module that is not in the
// Started state returns before the skip flag is looked at, so its events do not use it up.
void InteractiveTest::KeyEvent(Module& module, const KeyEventArgs& args, const char* /*what*/)
{
    if (module.GetRunState() != Module::Started)
        return;
    if (_skipNextKey) {
        _skipNextKey = false;
        return;
    }
    if (!_monitoring)
        return;
    LogId(std::cout, module) << ' ' << module.Get<ButtonsFeature>().GetKeys()->GetStatesAsString() << '\n';
    if (args.state == KeyState::JustPressed) {
        // One start time serves all keys and modules, so a duration counts from the latest press
        // recorded. It is set only while monitoring is on.
        _inputStart = std::chrono::system_clock::now();
    } else if (args.state == KeyState::JustReleased) {
        const auto held =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now() - _inputStart);
        LogId(std::cout, module) << ' ' << held.count() << "ms\n";
    }
    std::cout.flush();
}

void InteractiveTest::SetIconIndex(uint16_t icon)
{
    // Fullscreen is left even when the number is unchanged, so that the icons become visible
    // again.
    HideFullscreen();
    // Parse can call this with no single icon layout created yet, in which case there is nothing
    // to update.
    if (_oneIcon && _oneIcon->_icon != icon) {
        _oneIcon->_icon = icon;
        _layouts.SetCurrentIndex(1);
        ORU_LOG_INFO(_logger, "Set icon index " << icon);
        RefreshIcons();
    }
}

void InteractiveTest::OnNextIcon()
{
    // The cast makes the number wrap, so 65535 is followed by 0. The layout object from Initialize
    // must exist.
    SetIconIndex(static_cast<uint16_t>(_oneIcon->_icon + 1));
}

// The current layout is shared, but a module with an OLED redraws only itself, so others keep
// their icons until they are next refreshed. A press on a module without an OLED redraws all
// accepted modules, and only that path also refreshes the LEDs.
void InteractiveTest::OnNextLayout(Module& module)
{
    if (!_layouts.Next())
        return;
    HideFullscreen();
    if (module.Has<OledFeature>())
        _layouts.Current()->SetIcons(module, IconLayout::None);
    else
        RefreshIcons();
}

void InteractiveTest::RefreshIcons()
{
    const std::shared_ptr<IconLayout>& layout = _layouts.Current();
    std::cout << "SetIcons " << layout->GetName() << std::endl;
    for (const std::shared_ptr<Module>& module : AcceptedModules())
        layout->SetIcons(*module, IconLayout::None);
    RefreshLeds();
}

void InteractiveTest::RefreshLeds()
{
    // LEDs are driven by a layout only for Train, matched by name without regard to case.
    // Switching to another layout leaves them as they are.
    if (strcasecmp(_layouts.Current()->GetName(), "Train") != 0 || !_ledsLayout)
        return;
    std::cout << "SetLeds " << _ledsLayout->GetName() << std::endl;
    for (const std::shared_ptr<Module>& module : AcceptedModules())
        _ledsLayout->SetLeds(*module);
}

void InteractiveTest::SetScreen(int screen)
{
    // Asking for the screen already recorded sends nothing to the modules. Screens are numbered
    // from 0 and printed from 1, so screen 3 is shown as 4.
    if (screen == _screen)
        return;
    std::cout << "SetScreen " << screen + 1 << std::endl;
    _screen = screen;
    for (const std::shared_ptr<Module>& module : AcceptedModules()) {
        if (module->Has<OledFeature>())
            module->Get<OledFeature>().ShowFullscreen(static_cast<uint8_t>(screen));
    }
}

void InteractiveTest::OnNextScreen(Module& module)
{
    // Runs through 0, 1, 2, 3 and back to 0. The position is shared by all modules, so a press on
    // one continues from the screen last chosen on another.
    const int next = _screen + 1 >= 4 ? 0 : _screen + 1;
    if (!module.Has<OledFeature>()) {
        SetScreen(next);
        return;
    }
    LogId(std::cout, module) << "::SetScreen(" << next << ")\n";
    _screen = next;
    module.Get<OledFeature>().ShowFullscreen(static_cast<uint8_t>(next));
}

void InteractiveTest::HideFullscreen()
{
    std::cout << "HideFullscreen\n";
    for (const std::shared_ptr<Module>& module : AcceptedModules()) {
        if (module->Has<OledFeature>())
            module->Get<OledFeature>().HideFullscreen();
    }
}

void InteractiveTest::SetContrast(int contrast)
{
    if (contrast == _contrast)
        return;
    std::cout << "SetContrast " << contrast << std::endl;
    _contrast = contrast;
    for (const std::shared_ptr<Module>& module : AcceptedModules()) {
        if (module->Has<OledFeature>())
            module->Get<OledFeature>().SetContrast(static_cast<uint8_t>(contrast));
    }
}

// Without an OLED the step starts from the shared _contrast and goes to all accepted modules. With
// one, it starts from that module's own value and leaves _contrast alone, so modules can differ.
// Capslock then gives 128 in place of a step.
void InteractiveTest::OnNextContrast(Module& module)
{
    if (!module.Has<OledFeature>()) {
        SetContrast(IncrementContrast(_contrast, 32));
        return;
    }
    OledFeature& oled = module.Get<OledFeature>();
    const int value = _capslock ? 128 : IncrementContrast(oled.GetContrast(), 32);
    LogId(std::cout, module) << "::SetContrast(" << value << ")\n";
    oled.SetContrast(static_cast<uint8_t>(value));
}

void InteractiveTest::SetBeep(bool on)
{
    _beep = on;
    // The output is inverted: '0' turns the beeper on and '1' turns it off. The value is written
    // even if the state is unchanged, so the stop key silences the output whatever _beep held.
    _beeper.Write(on ? '0' : '1');
    ORU_LOG_INFO(_logger, "beep " << (on ? "ON" : "OFF"));
}

} // namespace Oru::DevireController::Sample
