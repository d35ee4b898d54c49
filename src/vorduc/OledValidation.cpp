// The interactive mode's key map, screen, highlight and layout steps, jog and lever handling.
#include "vorduc/OledValidation.h"

#include "vorduc/Module.h"
#include "vorduc/ModuleService.h"

namespace Oru::DevireController::Vorduc {

OledValidation::OledValidation(ModuleService& moduleService) : _moduleService(moduleService) {}

void OledValidation::PrintBanner(std::ostream&) {}
void OledValidation::OnButtonPressed(Module&, int, KeyState) {}
void OledValidation::OnLever(Module&, uint8_t) {}
void OledValidation::OnJog(Module&, int8_t, uint8_t) {}
void OledValidation::SetScreen(int) {}
void OledValidation::OnNextScreen(Module&) {}
void OledValidation::RefreshIcons() {}
void OledValidation::SetHighlight(Highlight) {}
void OledValidation::SetHighlight(Module&, Highlight) {}
void OledValidation::OnPreviousHighlight(Module&) {}
void OledValidation::OnNextHighlight(Module&) {}
void OledValidation::SetLayout(int, Highlight) {}
void OledValidation::SetLayout(int) {}
void OledValidation::OnNextLayout(Module&) {}
void OledValidation::OnShift(bool, Module&) {}
void OledValidation::SetScreenLocked(int) {}
void OledValidation::OnNextScreenLocked(Module&) {}
void OledValidation::WriteLayoutLine() {}
void OledValidation::RefreshIconsLocked() {}
void OledValidation::SetHighlightLocked(Highlight) {}
void OledValidation::SetHighlightLocked(Module&, Highlight) {}
void OledValidation::SetLayoutLocked(int, Highlight) {}
void OledValidation::OnNextLayoutLocked(Module&) {}
void OledValidation::OnShiftLocked(bool, Module&) {}
void OledValidation::ToggleIcon(Module&, int) {}
void OledValidation::Clear(Module&) {}
void OledValidation::Brake(uint8_t) {}

} // namespace Oru::DevireController::Vorduc
