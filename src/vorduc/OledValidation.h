// The interactive mode: keys, jog and lever of the modules drive their LEDs and OLED displays.
#pragma once

#include "vorduc/IconLayout.h"
#include "vorduc/KeyState.h"

#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>

namespace Oru::DevireController::Vorduc {

class Module;
class ModuleService;

// The handlers run on the modules' reader threads, one per module, and the main
// thread sets the first layout: every operation holds `_lock` while it works on
// the shared state and marks LED and OLED changes; the brake packets, which are
// USB transfers, go out after it is released.
class OledValidation
{
public:
    using Highlight = IconLayout::Highlight;

    explicit OledValidation(ModuleService& moduleService);

    void PrintBanner(std::ostream& os);

    void OnButtonPressed(Module& module, int key, KeyState state);
    void OnLever(Module& module, uint8_t value);
    void OnJog(Module& module, int8_t steps, uint8_t brake);

    void SetScreen(int index);
    void OnNextScreen(Module& module);

    void RefreshIcons();
    void SetHighlight(Highlight highlight);
    void SetHighlight(Module& module, Highlight highlight);
    void OnPreviousHighlight(Module& module);
    void OnNextHighlight(Module& module);

    void SetLayout(int index, Highlight highlight);
    void SetLayout(int index);
    void OnNextLayout(Module& module);
    void OnShift(bool pressed, Module& module);

private:
    // The *Locked operations, WriteLayoutLine and ToggleIcon run with `_lock` held.
    void SetScreenLocked(int index);
    void OnNextScreenLocked(Module& module, const std::string& id);
    void WriteLayoutLine();
    void RefreshIconsLocked();
    void SetHighlightLocked(Highlight highlight);
    void SetHighlightLocked(Module& module, Highlight highlight);
    void SetLayoutLocked(int index, Highlight highlight);
    void OnNextLayoutLocked(Module& module);
    void OnShiftLocked(bool pressed, Module& module);
    void ToggleIcon(Module& module, int key);
    void Clear(Module& module);
    void Brake(uint8_t sub);

    // Guards every member below: the handlers of all modules share them.
    std::mutex _lock;
    ModuleService& _moduleService;
    Layouts _layouts;
    int32_t _screen = -1;
    int32_t _jogTotal = 0;
    Highlight _highlight = Highlight::Default;
    double _lastJogTime = -1.0;
    uint8_t _brake = 0;
    bool _shift = false;
};

} // namespace Oru::DevireController::Vorduc
