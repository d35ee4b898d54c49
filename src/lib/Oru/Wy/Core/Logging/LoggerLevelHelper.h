// Names of the log levels.
#pragma once

#include "Oru/Wy/Core/Logging/LoggingInterfaces.h"

namespace Oru::Wy::Core {

class LoggerLevelHelper
{
public:
    // Pass the level divided by 10; indexes from 7 up give "NoLog".
    static const char* GetString(unsigned int index);
    // Case-insensitive; no match (or no text) sets Fatal and returns false.
    static bool TryParse(const char* text, oru::logging::ILogger::Level& level);

private:
    static const char* const _names[8];
};

} // namespace Oru::Wy::Core
