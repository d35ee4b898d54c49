// The key check's banner and key handler.
#include "vorduc/KeysValidation.h"

#include "vorduc/Module.h"
#include "vorduc/ModuleService.h"

namespace Oru::DevireController::Vorduc {

KeysValidation::KeysValidation(ModuleService&) {}

void KeysValidation::PrintBanner(std::ostream&) {}

void KeysValidation::OnButtonPressed(Module&, int, KeyState) {}

} // namespace Oru::DevireController::Vorduc
