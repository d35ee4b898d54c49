// Forwards to the process-wide logger manager.
#include "Oru/Wy/Core/Logging/LoggingManager.h"

#include "Oru/Wy/Core/Logging/LoggerManager.h"

namespace Oru::Wy::Core {

ILogger* LoggingManager::GetLoggerPtr(const std::string& name)
{
    // Back ends make framework loggers; a foreign logger counts as logging off.
    return dynamic_cast<ILogger*>(oru::logging::LoggingManager::GetLoggerPtr(name));
}

} // namespace Oru::Wy::Core
