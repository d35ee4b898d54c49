// The logger factory that services take by reference, its logger wrapper and decorators.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"

#include <memory>
#include <string>

namespace Oru::Wy::Core {

// Wraps a back end's logger; never owns it.
class Logger : public ILogger
{
public:
    // Throws PreCondition "PreCondition logger" for a null logger.
    explicit Logger(ILogger* logger);
    ~Logger() override;

    void Log(Level level, const std::string& message, const char* file, unsigned int line) override;
    void SetLevel(Level level) override;
    Level GetLevel() override;

private:
    ILogger* _logger;
};

class LoggerDecorator : public ILogger
{
public:
    explicit LoggerDecorator(std::shared_ptr<ILogger> logger);

    void Log(Level level, const std::string& message, const char* file, unsigned int line) override;
    void SetLevel(Level level) override;
    Level GetLevel() override;

private:
    std::shared_ptr<ILogger> _logger;
};

// Also echoes every message, whatever its level, to standard output.
class ConsoleLoggerDecorator : public LoggerDecorator
{
public:
    using LoggerDecorator::LoggerDecorator;

    void Log(Level level, const std::string& message, const char* file, unsigned int line) override;
};

class LoggerFactory : public ILoggerFactory
{
public:
    // A new wrapper on every call around the back end's logger of that name;
    // throws when no back end is installed.
    std::shared_ptr<ILogger> Create(const std::string& name) override;
    // Affects loggers created afterwards only.
    void PrintOnConsole(bool on);
    std::shared_ptr<ILogger> Decorate(const std::shared_ptr<ILogger>& logger);

private:
    bool _printOnConsole = false;
};

} // namespace Oru::Wy::Core
