// The interactive mode's key map, screen, highlight and layout steps, jog and lever handling.
#include "vorduc/OledValidation.h"

#include "vorduc/Module.h"
#include "vorduc/ModuleService.h"

#include <cmath>
#include <ctime>
#include <iostream>
#include <sstream>

namespace Oru::DevireController::Vorduc {

namespace {

using Highlight = IconLayout::Highlight;

// Brake packets are not answered; a few tries are enough for a module that is present.
constexpr uint32_t BrakeAttempts = 3;
constexpr uint8_t BrakeOff = 0;
constexpr uint8_t BrakeOn = 1;
constexpr int Screens = 4;

// For these types the highlight, layout and screen keys act on the whole module list; on other
// types they act on the pressed module at most.
bool IsKeysOnly(ModuleType type)
{
    return type == ModuleType::E_10Buttons || type == ModuleType::F_4Buttons;
}

// Types whose own icons are redrawn when their keys step the highlight or the layout.
bool HasIconKeys(ModuleType type)
{
    return type == ModuleType::A_10Buttons || type == ModuleType::B_7Buttons;
}

Highlight NextHighlight(Highlight highlight)
{
    // Stepping by value relies on the highlights being numbered consecutively from Default to
    // Inverted; Inverted wraps round to Default.
    const int value = static_cast<int>(highlight);
    return value >= static_cast<int>(Highlight::Inverted) ? Highlight::Default : static_cast<Highlight>(value + 1);
}

Highlight PreviousHighlight(Highlight highlight)
{
    const int value = static_cast<int>(highlight);
    // Values outside the range end at Inverted too, so the result is a valid highlight.
    return value <= static_cast<int>(Highlight::Default) || value > static_cast<int>(Highlight::Inverted)
               ? Highlight::Inverted
               : static_cast<Highlight>(value - 1);
}

std::string Id(const Module& module)
{
    std::ostringstream id;
    module.LogId(id);
    return id.str();
}

double NowMs()
{
    timespec now{};
    timespec_get(&now, TIME_UTC);
    // Nanoseconds are rounded, so 1,600,000 of them count as 2 ms. This is wall-clock time:
    // adjusting the system clock shows in the difference between two readings.
    return static_cast<double>(now.tv_sec) * 1000.0 + std::round(static_cast<double>(now.tv_nsec) / 1000000.0);
}

} // namespace

// The highlight, screen number, shift, brake and jog total are shared by all modules and guarded
// by `_lock`. Methods ending in Locked expect it to be held, while their public counterparts take
// it. The mutex is not recursive, so code that already holds it must call the Locked ones.
OledValidation::OledValidation(ModuleService& moduleService) : _moduleService(moduleService) {}

void OledValidation::PrintBanner(std::ostream& os)
{
    os << "RETURN key on PC to stop application.\n"
       << "Press any button on the remote to check button status\n";
    if (_moduleService.Any(ModuleType::E_10Buttons) || _moduleService.Any(ModuleType::F_4Buttons) ||
        _moduleService.Any(ModuleType::A_10Buttons) || _moduleService.Any(ModuleType::B_7Buttons))
        os << "master button on F, 7 or 10 keys module\n"
           << "1th to toggle highlighted icons\n"
           << "2th to decrement highlighting (default,top,bottom,all,inverted)\n"
           << "3th to increment highlighting (default,top,bottom,all,inverted)\n"
           << "4th to increment current icons layout\n"
           << "5th to increment current screen displayed on oled\n"
           << "6th to clear oled\n";
}

// Lights the key, then maps it to an action shared by most types. E and F modules number their
// keys 8 higher, so key 9 there acts as key 1. Key 0 toggles shift, keys 1 to 4 step the
// highlight, step the layout, step the screen and clear the display, and higher keys toggle their
// icon.
void OledValidation::OnButtonPressed(Module& module, int key, KeyState state)
{
    const bool pressed = state == KeyState::JustPressed;
    // Only the two edges of a key stroke count; keys 32 and 33 are dropped before they reach the
    // LED or the icons.
    if ((!pressed && state != KeyState::JustReleased) || key == 32 || key == 33)
        return;
    if (key >= 1 && key <= 31)
        module._led.Set(key, pressed ? Led::Color::Grey : Led::Color::Black);
    const ModuleType type = module.GetType();
    // Done before `_lock` is taken, because the transfer may deliver a hot-plug event.
    if (type == ModuleType::B_7Buttons && key == 1)
        Brake(BrakeOn);
    // The identification takes the module's notification lock, which is never taken under ours.
    const std::string id = pressed && key == 3 && type != ModuleType::C_TBar && !IsKeysOnly(type) ? Id(module) : "";

    std::lock_guard<std::mutex> lock(_lock);
    switch (type) {
    case ModuleType::C_TBar:
        // Press and release both toggle, so the bit flipped by a press is put back by the release
        // as long as shift stays the same.
        ToggleIcon(module, key);
        return;
    case ModuleType::F_4Buttons:
        // Keys 16, 17 and 18 of an F module do the same as its keys 10, 11 and 12, which become 2,
        // 3 and 4 below.
        if (key >= 16) {
            if (!pressed)
                return;
            if (key == 16)
                OnNextLayoutLocked(module);
            else if (key == 17)
                OnNextScreenLocked(module, id);
            else if (key == 18)
                Clear(module);
            return;
        }
        key -= 8;
        break;
    case ModuleType::E_10Buttons:
        key -= 8;
        break;
    default:
        break;
    }
    if (key == 0) {
        OnShiftLocked(pressed, module);
        return;
    }
    if (pressed) {
        switch (key) {
        case 1:
            SetHighlightLocked(module, NextHighlight(_highlight));
            return;
        case 2:
            OnNextLayoutLocked(module);
            return;
        case 3:
            OnNextScreenLocked(module, id);
            return;
        case 4:
            Clear(module);
            return;
        default:
            break;
        }
    }
    // Releases of keys 1 to 4 end here, as do keys 5 to 7 in both directions.
    if (IsKeysOnly(type) || key <= 7)
        return;
    ToggleIcon(module, key);
}

void OledValidation::ToggleIcon(Module& module, int key)
{
    const int index = Module::GetIconIndexForKey(module.GetType(), key);
    if (index < 0)
        return;
    // Each icon index owns two neighbouring slots: index 3 means slot 7, or slot 6 while shift is
    // on.
    const int slot = _shift ? 2 * index : 2 * index + 1;
    // Flipping the lowest bit switches between two icon numbers, such as 0x0012 and 0x0013. In
    // screen mode SetIcon also takes the module back to its icons.
    module._oled.SetIcon(slot, static_cast<uint16_t>(module._oled.GetIcon(slot) ^ 1u));
}

void OledValidation::Clear(Module& module)
{
    std::cout << "Clear\n";
    // This only raises the flag; the packet goes out with the module's next SendModified.
    module._oled.RequestClear();
}

void OledValidation::Brake(uint8_t sub)
{
    // The shared pointer keeps the jog module alive during the transfer. Without a jog module
    // nothing is sent.
    if (const std::shared_ptr<Module> jog = _moduleService.First(ModuleType::D_Jog))
        jog->_system.SendNoWait(8, sub, BrakeAttempts);
}

void OledValidation::OnLever(Module& module, uint8_t value)
{
    bool brake = false;
    {
        std::lock_guard<std::mutex> lock(_lock);
        module._oled.SetBarValue(value);
        std::cout << unsigned(value) << '\n';
        // `_brake` is the value last reported by the jog, so the lever asks for the brake only
        // while that is 0.
        if (_brake == 0 && _moduleService.Any(ModuleType::D_Jog)) {
            std::cout << "Brake\n";
            brake = true;
        }
    }
    // Sent outside the lock: a transfer may deliver a hot-plug event.
    if (brake)
        Brake(BrakeOn);
}

void OledValidation::OnJog(Module& module, int8_t steps, uint8_t brake)
{
    bool unbrake = false;
    {
        std::lock_guard<std::mutex> lock(_lock);
        _jogTotal += steps;
        const double now = NowMs();
        // A negative time means that no jog event has come yet, so the first one reports 0
        // elapsed.
        const double elapsed = _lastJogTime < 0 ? 0.0 : now - _lastJogTime;
        _lastJogTime = now;
        _brake = brake;
        std::cout << "Elapsed: " << elapsed << " msec, brake: " << unsigned(brake) << " value: " << int(steps)
                  << " accumulated:" << _jogTotal << '\n';
        // Turning against an applied brake releases it; a report without steps leaves it on. As in
        // OnLever, the packet waits until the lock is released.
        if (steps != 0 && brake != 0) {
            std::cout << "Unbrake\n";
            unbrake = true;
        }
    }
    if (unbrake)
        module._system.SendNoWait(8, BrakeOff, BrakeAttempts);
}

void OledValidation::SetScreen(int index)
{
    std::lock_guard<std::mutex> lock(_lock);
    SetScreenLocked(index);
}

void OledValidation::SetScreenLocked(int index)
{
    if (index == _screen)
        return;
    std::cout << "SetScreen " << index << '\n';
    _screen = index;
    // GetModules returns a copy of the list, which keeps the modules alive even if the list
    // changes during the loop.
    for (const auto& module : _moduleService.GetModules())
        module->_oled.SetScreen(static_cast<uint8_t>(index));
}

void OledValidation::OnNextScreen(Module& module)
{
    // Built before `_lock` is taken, to keep the lock order that OnButtonPressed follows.
    const std::string id = Id(module);
    std::lock_guard<std::mutex> lock(_lock);
    OnNextScreenLocked(module, id);
}

void OledValidation::OnNextScreenLocked(Module& module, const std::string& id)
{
    // Screens run from 0 to 3, and 3 is followed by 0. The number is shared: starting from 0, a
    // press on one A module shows screen 1 there, and a press on a second shows screen 2 on that
    // one.
    const int next = _screen + 1 >= Screens ? 0 : _screen + 1;
    if (IsKeysOnly(module.GetType())) {
        SetScreenLocked(next);
        return;
    }
    std::cout << id << "::SetScreen(" << next << ")\n";
    _screen = next;
    module._oled.SetScreen(static_cast<uint8_t>(next));
}

// Needs a current layout: the pointer is used without a test, so callers check it first.
void OledValidation::WriteLayoutLine()
{
    const std::shared_ptr<IconLayout> layout = _layouts.GetCurrent();
    std::cout << "Icons Layout " << _layouts.GetCurrentIndex() << ' ' << layout->GetName() << ' '
              << to_string(_highlight) << '\n';
}

void OledValidation::RefreshIcons()
{
    std::lock_guard<std::mutex> lock(_lock);
    RefreshIconsLocked();
}

void OledValidation::RefreshIconsLocked()
{
    const std::shared_ptr<IconLayout> layout = _layouts.GetCurrent();
    // No layout is chosen before the first SetLayout.
    if (!layout)
        return;
    WriteLayoutLine();
    for (const auto& module : _moduleService.GetModules()) {
        const ModuleType type = module->GetType();
        if (type != ModuleType::D_Jog && !IsKeysOnly(type))
            layout->SetIcons(*module, _highlight);
    }
}

void OledValidation::SetHighlight(Highlight highlight)
{
    std::lock_guard<std::mutex> lock(_lock);
    SetHighlightLocked(highlight);
}

void OledValidation::SetHighlightLocked(Highlight highlight)
{
    // An unchanged highlight causes no redraw here, whereas the variant for a single module
    // redraws its icons even then.
    if (highlight == _highlight)
        return;
    _highlight = highlight;
    RefreshIconsLocked();
}

void OledValidation::SetHighlight(Module& module, Highlight highlight)
{
    std::lock_guard<std::mutex> lock(_lock);
    SetHighlightLocked(module, highlight);
}

void OledValidation::SetHighlightLocked(Module& module, Highlight highlight)
{
    const ModuleType type = module.GetType();
    if (IsKeysOnly(type)) {
        SetHighlightLocked(highlight);
        return;
    }
    // Returning before the assignment keeps the shared highlight as it was when the module has no
    // icon keys.
    if (!HasIconKeys(type))
        return;
    _highlight = highlight;
    const std::shared_ptr<IconLayout> layout = _layouts.GetCurrent();
    if (!layout)
        return;
    WriteLayoutLine();
    layout->SetIcons(module, highlight);
}

void OledValidation::OnPreviousHighlight(Module& module)
{
    std::lock_guard<std::mutex> lock(_lock);
    SetHighlightLocked(module, PreviousHighlight(_highlight));
}

void OledValidation::OnNextHighlight(Module& module)
{
    std::lock_guard<std::mutex> lock(_lock);
    SetHighlightLocked(module, NextHighlight(_highlight));
}

void OledValidation::SetLayout(int index, Highlight highlight)
{
    std::lock_guard<std::mutex> lock(_lock);
    SetLayoutLocked(index, highlight);
}

void OledValidation::SetLayout(int index)
{
    SetLayout(index, Highlight::Default);
}

void OledValidation::SetLayoutLocked(int index, Highlight highlight)
{
    const Highlight previous = _highlight;
    _highlight = highlight;
    if (highlight != previous)
        RefreshIconsLocked();
    else if (_layouts.SetCurrentIndex(index))
        RefreshIconsLocked();
}

void OledValidation::OnNextLayout(Module& module)
{
    std::lock_guard<std::mutex> lock(_lock);
    OnNextLayoutLocked(module);
}

void OledValidation::OnNextLayoutLocked(Module& module)
{
    // Reset before any drawing, because RefreshIconsLocked draws the new layout with the stored
    // highlight.
    _highlight = Highlight::Default;
    const ModuleType type = module.GetType();
    if (IsKeysOnly(type)) {
        if (_layouts.Next())
            RefreshIconsLocked();
    } else if (HasIconKeys(type)) {
        _layouts.Next();
        // The icons are set whatever Next returned, because the highlight may just have been
        // reset.
        if (const std::shared_ptr<IconLayout> layout = _layouts.GetCurrent())
            layout->SetIcons(module, Highlight::Default);
    }
}

void OledValidation::OnShift(bool pressed, Module& module)
{
    std::lock_guard<std::mutex> lock(_lock);
    OnShiftLocked(pressed, module);
}

void OledValidation::OnShiftLocked(bool pressed, Module& module)
{
    // Shift latches: one press turns it on, the next turns it off, and releases do nothing. The
    // state holds for all modules, while LED 0 changes only on the pressed one.
    if (!pressed)
        return;
    _shift = !_shift;
    module._led.Set(0, _shift ? Led::Color::Grey : Led::Color::Black);
}

} // namespace Oru::DevireController::Vorduc
