// Logger wrappers over the installed back end.
#include "Oru/Wy/Core/Logging/LoggerFactory.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LoggingManager.h"

#include <iostream>

namespace Oru::Wy::Core {

Logger::Logger(ILogger* logger) : _logger(logger)
{
    // The methods below dereference the pointer unchecked, so null has to be refused here.
    PRECONDITION(logger);
}

Logger::~Logger() = default;

void Logger::Log(Level level, const std::string& message, const char* file, unsigned int line)
{
    _logger->Log(level, message, file, line);
}

void Logger::SetLevel(Level level)
{
    _logger->SetLevel(level);
}

Logger::Level Logger::GetLevel()
{
    return _logger->GetLevel();
}

// The pointer must not be null, since each method forwards through it without a test.
LoggerDecorator::LoggerDecorator(std::shared_ptr<ILogger> logger) : _logger(std::move(logger))
{
}

void LoggerDecorator::Log(Level level, const std::string& message, const char* file, unsigned int line)
{
    _logger->Log(level, message, file, line);
}

void LoggerDecorator::SetLevel(Level level)
{
    _logger->SetLevel(level);
}

LoggerDecorator::Level LoggerDecorator::GetLevel()
{
    return _logger->GetLevel();
}

void ConsoleLoggerDecorator::Log(Level level, const std::string& message, const char* file, unsigned int line)
{
    LoggerDecorator::Log(level, message, file, line);
    // Only the text is echoed, without level or file; std::endl flushes it at once.
    std::cout << message << std::endl;
}

std::shared_ptr<ILogger> LoggerFactory::Create(const std::string& name)
{
    // GetLoggerPtr gives null without a back end or for a logger of a foreign type; the Logger
    // constructor then throws, so Create does not return null.
    std::shared_ptr<ILogger> logger = std::make_shared<Logger>(LoggingManager::GetLoggerPtr(name));
    return _printOnConsole ? Decorate(logger) : logger;
}

void LoggerFactory::PrintOnConsole(bool on)
{
    _printOnConsole = on;
}

std::shared_ptr<ILogger> LoggerFactory::Decorate(const std::shared_ptr<ILogger>& logger)
{
    // The decorator shares ownership of the logger it wraps. Decorating one that already echoes
    // prints each message twice.
    return std::make_shared<ConsoleLoggerDecorator>(logger);
}

} // namespace Oru::Wy::Core
