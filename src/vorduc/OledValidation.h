// The interactive mode: keys, jog and lever of the modules drive their LEDs and OLED displays.
#pragma once

#include "vorduc/IconLayout.h"
#include "vorduc/KeyState.h"

#include "Oru/Wy/Core/System/Mutex.h"

#include <cstdint>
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
    void SetScreenLocked(int index) ORU_REQUIRES(_lock);
    void OnNextScreenLocked(Module& module, const std::string& id) ORU_REQUIRES(_lock);
    void WriteLayoutLine() ORU_REQUIRES(_lock);
    void RefreshIconsLocked() ORU_REQUIRES(_lock);
    void SetHighlightLocked(Highlight highlight) ORU_REQUIRES(_lock);
    void SetHighlightLocked(Module& module, Highlight highlight) ORU_REQUIRES(_lock);
    void SetLayoutLocked(int index, Highlight highlight) ORU_REQUIRES(_lock);
    void OnNextLayoutLocked(Module& module) ORU_REQUIRES(_lock);
    void OnShiftLocked(bool pressed, Module& module) ORU_REQUIRES(_lock);
    void ToggleIcon(Module& module, int key) ORU_REQUIRES(_lock);
    void Clear(Module& module);
    void Brake(uint8_t sub);

    // Guards every member below: the handlers of all modules share them.
    Wy::Core::Mutex _lock;
    ModuleService& _moduleService;
    Layouts _layouts ORU_GUARDED_BY(_lock);
    int32_t _screen ORU_GUARDED_BY(_lock) = -1;
    int32_t _jogTotal ORU_GUARDED_BY(_lock) = 0;
    Highlight _highlight ORU_GUARDED_BY(_lock) = Highlight::Default;
    double _lastJogTime ORU_GUARDED_BY(_lock) = -1.0;
    uint8_t _brake ORU_GUARDED_BY(_lock) = 0;
    bool _shift ORU_GUARDED_BY(_lock) = false;
};

} // namespace Oru::DevireController::Vorduc
