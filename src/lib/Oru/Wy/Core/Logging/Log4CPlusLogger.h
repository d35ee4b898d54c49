// The front end's logger over one named log4cplus logger.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"

#include <log4cplus/logger.h>
#include <log4cplus/loglevel.h>

#include <string>

namespace oru::logging::impl_log4cplus {

// A thin handle: levels and outputs live in log4cplus's default hierarchy, so
// a reconfiguration of log4cplus changes what this logger does.
class Log4CPlusLogger : public Oru::Wy::Core::ILogger
{
public:
    explicit Log4CPlusLogger(log4cplus::Logger logger);
    ~Log4CPlusLogger() override;

    // Any thread; log4cplus serialises each appender's output itself.
    void Log(Level level, const std::string& message, const char* file, unsigned int line) override;
    // Sets the log4cplus logger's own level; NoLog switches it off.
    void SetLevel(Level level) override;
    // The logger's own level or, when it has none, its nearest ancestor's.
    Level GetLevel() override;

    std::string GetName() const;
    // The file of the first file appender that receives this logger's
    // records: its own appenders in their order, then, while additivity
    // holds, those of each ancestor up to the root. Empty when none is a
    // file appender. Not while another thread reconfigures log4cplus.
    std::string FilePath() const;

    // A value that is no front-end level (NoLog among them) gives OFF.
    static log4cplus::LogLevel Level2Log4cplusLevel(Level level);
    // OFF, and any level a configuration defines, gives NoLog.
    static Level Log4cplusLevel2Level(log4cplus::LogLevel level);

private:
    log4cplus::Logger _logger;
};

} // namespace oru::logging::impl_log4cplus
