// A console-only log4cplus configuration from a level and a format word or pattern.
#pragma once

#include "Oru/Wy/Core/Logging/LoggingInterfaces.h"

#include <log4cplus/configurator.h>

#include <string>

// Configures the root logger of log4cplus's default hierarchy at one level with
// a single console appender "STDOUT" on standard output. The caller then calls
// configure().
class BasicConfigurator : public log4cplus::PropertyConfigurator
{
public:
    // `format` is null, empty, default, full, light, msg or message (any case),
    // or else a log4cplus conversion pattern.
    BasicConfigurator(oru::logging::ILogger::Level level, const char* format);

    // log4cplus level names indexed by level / 10; the last one is "OFF".
    static const char* const logLevelUpperCaseString[8];

    static const char* const _defaultPattern;
    static const char* const _fullPattern;
    static const char* const _lightPattern;
    static const char* const _messagePattern;

    // The level a command line names: trace to fatal, warn, nolog and off in any
    // case; nolog and off give 70, which configures OFF. Anything else, and no
    // text, gives Fatal.
    static oru::logging::ILogger::Level ParseLevel(const char* text);
    // The root level's name for `level`: OFF from 70 up, NoLog among them.
    static const char* LevelName(oru::logging::ILogger::Level level);
    static std::string Pattern(const char* format);
};
