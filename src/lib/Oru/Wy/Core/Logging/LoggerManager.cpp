// The logger manager and its process-wide instance.
#include "Oru/Wy/Core/Logging/LoggerManager.h"

#include <iostream>
#include <stdexcept>

namespace oru::logging {

LoggerManager::LoggerManager() = default;
LoggerManager::~LoggerManager() = default;

bool LoggerManager::SetFactory(std::unique_ptr<ILoggerFactory> factory)
{
    if (_loggerHandedOut)
        return false;
    // The assignment destroys a factory installed earlier. The test above allows that only while
    // GetLoggerPtr has not yet asked that factory for a logger.
    _factory = std::move(factory);
    return true;
}

ILogger* LoggerManager::GetLoggerPtr(const std::string& name)
{
    if (_factory) {
        // Set before Create, so the factory is fixed even if Create throws. A lookup without a
        // factory leaves the flag alone, and start-up code that asks too early does not block a
        // later SetFactory.
        _loggerHandedOut = true;
        return _factory->Create(name);
    }
    if (_printWarning)
        std::cerr << "WARNING: returned logger for " + name + " is nullptr while SetFactory is not called"
                  << std::endl;
    return nullptr;
}

ILogger* LoggerManager::GetLogger(const std::string& name)
{
    // Throws where GetLoggerPtr would return null; with a factory the two behave alike.
    if (!_factory)
        throw std::runtime_error("You have created the logger " + name +
                                 " before calling SetFactory. This method is deprecrated: you should call "
                                 "GetLoggerPtr instead.");
    return GetLoggerPtr(name);
}

INestedDiagnosticContext* LoggerManager::GetNDC()
{
    if (_factory)
        return _factory->CreateNDC();
    if (_printWarning)
        std::cerr << "WARNING: returned NDC is nullptr while SetFactory is not called" << std::endl;
    return nullptr;
}

void LoggerManager::PrintWarning()
{
    _printWarning = true;
}

void LoggerManager::Reset()
{
    _factory.reset();
    // Cleared together with the factory, otherwise SetFactory would go on refusing a new one.
    _loggerHandedOut = false;
    _printWarning = false;
}

namespace {
LoggerManager& Instance()
{
    // Built on the first call, so static initialisers in other source files can use the facade
    // before this file's own have run.
    static LoggerManager manager;
    return manager;
}
// Constructed during static initialisation, before main.
[[maybe_unused]] LoggerManager& earlyInstance = Instance();
} // namespace

bool LoggingManager::SetFactory(std::unique_ptr<ILoggerFactory> factory)
{
    return Instance().SetFactory(std::move(factory));
}

ILogger* LoggingManager::GetLoggerPtr(const std::string& name)
{
    return Instance().GetLoggerPtr(name);
}

ILogger* LoggingManager::GetLogger(const std::string& name)
{
    return Instance().GetLogger(name);
}

INestedDiagnosticContext* LoggingManager::GetNDC()
{
    return Instance().GetNDC();
}

void LoggingManager::Reset()
{
    Instance().Reset();
}

} // namespace oru::logging
