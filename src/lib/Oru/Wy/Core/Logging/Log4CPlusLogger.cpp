// Level translation and forwarding of log statements to log4cplus.
#include "Oru/Wy/Core/Logging/Log4CPlusLogger.h"

#include <log4cplus/fileappender.h>

namespace oru::logging::impl_log4cplus {

Log4CPlusLogger::Log4CPlusLogger(log4cplus::Logger logger) : _logger(std::move(logger))
{
}

Log4CPlusLogger::~Log4CPlusLogger() = default;

void Log4CPlusLogger::Log(Level level, const std::string& message, const char* file, unsigned int line)
{
    // Callers normally test the level before formatting; this catches those
    // that do not, before log4cplus builds an event.
    const log4cplus::LogLevel target = Level2Log4cplusLevel(level);
    if (!_logger.isEnabledFor(target))
        return;
    // The function name is this operation's own: the caller's is not known here.
    _logger.forcedLog(target, message, file, static_cast<int>(line), __PRETTY_FUNCTION__);
}

void Log4CPlusLogger::SetLevel(Level level)
{
    _logger.setLogLevel(Level2Log4cplusLevel(level));
}

Log4CPlusLogger::Level Log4CPlusLogger::GetLevel()
{
    return Log4cplusLevel2Level(_logger.getChainedLogLevel());
}

std::string Log4CPlusLogger::GetName() const
{
    return _logger.getName();
}

namespace {

// log4cplus keeps the file name of its file appenders protected; a member
// pointer named through a derived class reads it from any of them.
struct FileNameOf : log4cplus::FileAppenderBase
{
    static const log4cplus::tstring& Get(const log4cplus::FileAppenderBase& appender)
    {
        return appender.*(&FileNameOf::filename);
    }
};

} // namespace

std::string Log4CPlusLogger::FilePath() const
{
    const log4cplus::tstring rootName = log4cplus::Logger::getRoot().getName();
    log4cplus::Logger logger = _logger;
    for (;;) {
        for (const log4cplus::SharedAppenderPtr& appender : logger.getAllAppenders()) {
            if (const auto* file = dynamic_cast<const log4cplus::FileAppenderBase*>(appender.get()))
                return FileNameOf::Get(*file);
        }
        if (!logger.getAdditivity() || logger.getName() == rootName)
            return {};
        logger = logger.getParent();
    }
}

log4cplus::LogLevel Log4CPlusLogger::Level2Log4cplusLevel(Level level)
{
    switch (level) {
    case Trace:
        return log4cplus::TRACE_LOG_LEVEL;
    case Debug:
        return log4cplus::DEBUG_LOG_LEVEL;
    case Info:
        return log4cplus::INFO_LOG_LEVEL;
    case Warning:
        return log4cplus::WARN_LOG_LEVEL;
    case Error:
        return log4cplus::ERROR_LOG_LEVEL;
    case Fatal:
        return log4cplus::FATAL_LOG_LEVEL;
    default:
        return log4cplus::OFF_LOG_LEVEL;
    }
}

Log4CPlusLogger::Level Log4CPlusLogger::Log4cplusLevel2Level(log4cplus::LogLevel level)
{
    switch (level) {
    case log4cplus::TRACE_LOG_LEVEL:
        return Trace;
    case log4cplus::DEBUG_LOG_LEVEL:
        return Debug;
    case log4cplus::INFO_LOG_LEVEL:
        return Info;
    case log4cplus::WARN_LOG_LEVEL:
        return Warning;
    case log4cplus::ERROR_LOG_LEVEL:
        return Error;
    case log4cplus::FATAL_LOG_LEVEL:
        return Fatal;
    default:
        return NoLog;
    }
}

} // namespace oru::logging::impl_log4cplus
