// The process-wide holder of the installed logging back end, and its facade.
#pragma once

#include "Oru/Wy/Core/Logging/LoggingInterfaces.h"

#include <atomic>
#include <memory>
#include <string>

namespace oru::logging {

// No lock: SetFactory belongs to start-up, before other threads exist; after
// that the manager is only read.
class LoggerManager
{
public:
    LoggerManager();
    virtual ~LoggerManager();

    // Refused (false) once a factory has handed out a logger; the offered
    // factory is destroyed either way when it is not installed.
    bool SetFactory(std::unique_ptr<ILoggerFactory> factory);
    ILogger* GetLoggerPtr(const std::string& name);
    // Throws std::runtime_error when no factory is installed.
    ILogger* GetLogger(const std::string& name);
    INestedDiagnosticContext* GetNDC();
    void PrintWarning();
    // Back to the state of a new manager: no factory, nothing handed out, no
    // warnings. The factory is destroyed, so every logger it handed out dangles.
    void Reset();

private:
    std::unique_ptr<ILoggerFactory> _factory;
    // Atomic: GetLoggerPtr sets it from any thread (Qt's message handler), SetFactory reads it.
    std::atomic<bool> _loggerHandedOut{false};
    bool _printWarning = false;
};

// Static forwarders to the one process-wide LoggerManager.
class LoggingManager
{
public:
    static bool SetFactory(std::unique_ptr<ILoggerFactory> factory);
    static ILogger* GetLoggerPtr(const std::string& name);
    static ILogger* GetLogger(const std::string& name);
    static INestedDiagnosticContext* GetNDC();
    // For tests between cases, while no other thread logs: see LoggerManager::Reset.
    static void Reset();
};

} // namespace oru::logging
