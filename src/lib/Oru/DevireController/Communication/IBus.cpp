// The bus interface's out-of-line parts.
#include "Oru/DevireController/Communication/IBus.h"

namespace Oru::DevireController::Communication {

IBus::~IBus() = default;

} // namespace Oru::DevireController::Communication
