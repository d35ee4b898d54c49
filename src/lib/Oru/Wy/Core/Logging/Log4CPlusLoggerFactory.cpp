// Logger table, appender registration and writes to every output of log4cplus.
#include "Oru/Wy/Core/Logging/Log4CPlusLoggerFactory.h"

#include "Oru/Wy/Core/Logging/CustomRollingFileAppender.h"

#include <log4cplus/appender.h>
#include <log4cplus/spi/loggingevent.h>

#include <cstdlib>
#include <set>
#include <utility>

namespace oru::logging::impl_log4cplus {

Log4CPlusLoggerFactory::Log4CPlusLoggerFactory()
{
    // A factory must exist before log4cplus reads a configuration that names this class, or the
    // appender cannot be created.
    CustomRollingFileAppender::RegisterFactory();
}

// Destroying _loggers ends every pointer that Create returned.
Log4CPlusLoggerFactory::~Log4CPlusLoggerFactory() = default;

ILogger* Log4CPlusLoggerFactory::Create(const std::string& name)
{
    {
        const Oru::Wy::Core::SharedLock lock(_mutex);
        // The const view selects the const find, so the code under the shared lock only reads the
        // map.
        const auto& loggers = std::as_const(_loggers);
        const auto found = loggers.find(name);
        if (found != loggers.end())
            return found->second.get();
    }
    const Oru::Wy::Core::ExclusiveLock lock(_mutex);
    // Another thread may have stored one between the two locks.
    std::unique_ptr<Log4CPlusLogger>& logger = _loggers[name];
    // A null entry is one that operator[] has just inserted. The object sits behind a unique_ptr,
    // so its address stays the same as the map grows.
    if (!logger)
        logger = std::make_unique<Log4CPlusLogger>(log4cplus::Logger::getInstance(name));
    return logger.get();
}

INestedDiagnosticContext* Log4CPlusLoggerFactory::CreateNDC()
{
    // The context is a member of the factory: callers must neither delete it nor use it after the
    // factory.
    return &_context;
}

void Log4CPlusLoggerFactory::LogToAllOutputs(const std::string& message)
{
    const log4cplus::spi::InternalLoggingEvent event(std::string(), log4cplus::WARN_LOG_LEVEL, message, __FILE__,
                                                     __LINE__);
    // Appenders are told apart by name: one appender may hang on several loggers.
    std::set<std::string> written;
    // The root is visited separately because getCurrentLoggers does not include it.
    for (const log4cplus::SharedAppenderPtr& appender : log4cplus::Logger::getRoot().getAllAppenders()) {
        appender->doAppend(event);
        written.insert(appender->getName());
    }
    for (log4cplus::Logger& logger : log4cplus::Logger::getCurrentLoggers()) {
        for (const log4cplus::SharedAppenderPtr& appender : logger.getAllAppenders()) {
            // insert reports true only for a new name, so one step both tests and marks: an
            // appender on the root and on a child logger is written once.
            if (written.insert(appender->getName()).second)
                appender->doAppend(event);
        }
    }
}

// Call this before the property file is loaded, as log4cplus substitutes variables then, and while
// no other thread uses the environment, which setenv changes without locking out readers.
void Log4CPlusLoggerFactory::SetDefaultVariable(const std::string& name, const std::string& value)
{
    ::setenv(name.c_str(), value.c_str(), 0);
}

} // namespace oru::logging::impl_log4cplus
