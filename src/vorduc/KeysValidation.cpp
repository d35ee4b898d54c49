// The key check's banner and key handler.
#include "vorduc/KeysValidation.h"

#include "vorduc/Module.h"
#include "vorduc/ModuleService.h"

namespace Oru::DevireController::Vorduc {

// Lights the LED that has the key's index in grey on a press and turns it black on the release.
KeysValidation::KeysValidation(ModuleService&) {}

void KeysValidation::PrintBanner(std::ostream& os)
{
    os << "RETURN key on PC to stop application.\n"
       << "Press any button on the remote to check button led status\n";
}

void KeysValidation::OnButtonPressed(Module& module, int key, KeyState state)
{
    // Unknown and Hold leave the LED as it is; Led::Set itself drops a negative key.
    if ((state != KeyState::JustPressed && state != KeyState::JustReleased) || key > 32)
        return;
    module._led.Set(key, state == KeyState::JustPressed ? Led::Color::Grey : Led::Color::Black);
}

} // namespace Oru::DevireController::Vorduc
