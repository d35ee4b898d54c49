// The logger interface under the controller framework's namespace.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"

namespace Oru::DevireController {

using ILogger = Oru::Wy::Core::ILogger;

// Whether `logger` exists and admits records of `level` (a level value, so
// that the packet trace's own levels fit too).
// Threads: any.
inline bool Admits(ILogger* logger, int level)
{
    return logger != nullptr && static_cast<int>(logger->GetLevel()) <= level;
}

// Which logger each part of the framework writes to: an object that is handed
// a logger when it is made (the controller, the modules, the flash feature and
// its jobs, the packet logger) writes to that one; code that is handed none
// (the USB bus and its diagnostics, the key-state machine, the default feature
// sets) writes to the process-wide holder (Logger.h), where the controller puts
// its own logger. In a program both are the same logger.

} // namespace Oru::DevireController
