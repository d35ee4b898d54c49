// A logger factory stand-in that hands out one recording logger per name.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"

#include "support/RecordingLogger.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Oru::Testing {

class RecordingLoggerFactory : public Oru::Wy::Core::ILoggerFactory
{
public:
    // With `nullLoggers`, Create answers null, as a factory without a back end may.
    explicit RecordingLoggerFactory(bool nullLoggers = false) : _nullLoggers(nullLoggers) {}

    std::shared_ptr<Oru::Wy::Core::ILogger> Create(const std::string& name) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _names.push_back(name);
        if (_nullLoggers)
            return nullptr;
        return Find(name);
    }

    // The logger of that name, made at its first mention, so that a test can set
    // its level before the code under test asks for it.
    std::shared_ptr<RecordingLogger> Get(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return Find(name);
    }
    std::vector<std::string> Names() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _names;
    }

private:
    std::shared_ptr<RecordingLogger> Find(const std::string& name)
    {
        auto& logger = _loggers[name];
        if (!logger)
            logger = std::make_shared<RecordingLogger>();
        return logger;
    }

    const bool _nullLoggers;
    // Guards _loggers and _names.
    mutable std::mutex _mutex;
    std::map<std::string, std::shared_ptr<RecordingLogger>> _loggers;
    std::vector<std::string> _names;
};

} // namespace Oru::Testing
