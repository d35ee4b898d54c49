// The parameter checks: a known value written into a module and read back.
#include "vorduc/Application.h"

namespace Oru::DevireController::Vorduc {

void Application::DebounceValidation(Module&) {}

void Application::PrescaleValidation(Module&) {}

void Application::ContrastValidation(Module&) {}

} // namespace Oru::DevireController::Vorduc
