// A logger stand-in that appends each admitted record's message as one line to a file.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

namespace Oru::Testing {

// "<message>\n" per record whose level the logger admits (Trace at first).
class FileLogger : public Oru::Wy::Core::ILogger
{
public:
    explicit FileLogger(std::filesystem::path path) : _path(std::move(path)) {}

    void Log(Level, const std::string& message, const char*, unsigned int) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        std::ofstream(_path, std::ios::app | std::ios::binary) << message << '\n';
    }
    void SetLevel(Level level) override { _level = level; }
    Level GetLevel() override { return _level; }

private:
    const std::filesystem::path _path;
    // Atomic: worker threads ask for it while a test may change it.
    std::atomic<Level> _level{Level::Trace};
    // Guards the appends of several worker threads.
    std::mutex _mutex;
};

} // namespace Oru::Testing
