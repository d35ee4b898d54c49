// The logging front end's interfaces: loggers, their factory (the back end) and
// the per-thread nested diagnostic context.
#pragma once

#include <deque>
#include <string>

namespace oru::logging {

class ILogger
{
public:
    enum Level : int
    {
        Trace = 10,
        Debug = 20,
        Info = 30,
        Warning = 40,
        Error = 50,
        Fatal = 60,
        NoLog = 100,
    };

    virtual ~ILogger() = default;
    // `file` is the caller's source path as __FILE__ spells it.
    virtual void Log(Level level, const std::string& message, const char* file, unsigned int line) = 0;
    virtual void SetLevel(Level level) = 0;
    virtual Level GetLevel() = 0;
};

class INestedDiagnosticContext
{
public:
    virtual ~INestedDiagnosticContext() = default;
    virtual void Push(const std::string& text) = 0;
    virtual void Pop() = 0;
    virtual void Clear() = 0;
    virtual std::string Peek() = 0;
    virtual std::string Print() = 0;
    virtual std::deque<std::string> CloneStack() = 0;
    virtual void InheritStack(std::deque<std::string>& stack) = 0;
};

class ILoggerFactory
{
public:
    virtual ~ILoggerFactory() = default;
    // Owned by the factory; the same name always yields the same logger.
    virtual ILogger* Create(const std::string& name) = 0;
    // Owned by the factory.
    virtual INestedDiagnosticContext* CreateNDC() = 0;
};

} // namespace oru::logging
