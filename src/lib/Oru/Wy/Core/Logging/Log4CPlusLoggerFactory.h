// The log4cplus logging back end: one logger per name over log4cplus's default hierarchy.
#pragma once

#include "Oru/Wy/Core/Logging/Log4CPlusLogger.h"
#include "Oru/Wy/Core/Logging/Log4CPlusNestedDiagnosticContext.h"
#include "Oru/Wy/Core/Logging/LoggingInterfaces.h"
#include "Oru/Wy/Core/Logging/SharedMutex.h"

#include <map>
#include <memory>
#include <string>

namespace oru::logging::impl_log4cplus {

// Adds nothing to the log4cplus configuration but the name of the custom
// rolling file appender; the outputs are what log4cplus was configured with,
// and they outlive the factory.
class Log4CPlusLoggerFactory : public ILoggerFactory
{
public:
    // Registers CustomRollingFileAppender::ClassName with log4cplus (a second
    // factory's registration is dropped by log4cplus, keeping the first).
    Log4CPlusLoggerFactory();
    ~Log4CPlusLoggerFactory() override;

    Log4CPlusLoggerFactory(const Log4CPlusLoggerFactory&) = delete;
    Log4CPlusLoggerFactory& operator=(const Log4CPlusLoggerFactory&) = delete;

    // Any thread. One logger object per name for the factory's life.
    ILogger* Create(const std::string& name) override;
    // The same object on every call, serving every thread's own stack.
    INestedDiagnosticContext* CreateNDC() override;

    // Writes `message` once to every distinct appender of the configuration at
    // level WARN with an empty logger name, whatever the loggers' levels; each
    // appender's threshold and filters still apply. Must not run while another
    // thread reconfigures log4cplus.
    void LogToAllOutputs(const std::string& message);

    // Sets the environment variable only when it is not set yet, so that a
    // property file's ${name} has a default that the environment overrides.
    static void SetDefaultVariable(const std::string& name, const std::string& value);

private:
    // Guards _loggers, which threads creating loggers share: lookups share it,
    // insertions take it exclusively.
    Oru::Wy::Core::SharedMutex _mutex;
    std::map<std::string, std::unique_ptr<Log4CPlusLogger>> _loggers ORU_GUARDED_BY(_mutex);
    Log4CPlusNestedDiagnosticContext _context;
};

} // namespace oru::logging::impl_log4cplus
