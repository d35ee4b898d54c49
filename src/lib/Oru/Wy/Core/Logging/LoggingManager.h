// The framework-typed forwarder to the installed back end's loggers.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"

#include <string>

namespace Oru::Wy::Core {

class LoggingManager
{
public:
    // Null when no back end is installed.
    static ILogger* GetLoggerPtr(const std::string& name);
};

} // namespace Oru::Wy::Core
