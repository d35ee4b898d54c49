// The module's identification at the start of a program's report lines.
#pragma once

#include "Oru/DevireController/Module.h"

#include <ostream>

namespace Oru::DevireController::Sample {

// The module's handle as a pointer value, one blank and its short name.
std::ostream& LogId(std::ostream& stream, const Module& module);

} // namespace Oru::DevireController::Sample
