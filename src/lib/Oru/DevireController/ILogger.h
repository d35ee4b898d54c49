// The logger interface under the controller framework's namespace.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"

namespace Oru::DevireController {

using ILogger = Oru::Wy::Core::ILogger;

} // namespace Oru::DevireController
