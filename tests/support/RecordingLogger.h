// A logger stand-in that records every statement it is given.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace Oru::Testing {

struct LogRecord
{
    oru::logging::ILogger::Level level;
    std::string message;
    std::string file;
    unsigned int line;
};

class RecordingLogger : public Oru::Wy::Core::ILogger
{
public:
    explicit RecordingLogger(Level level = Level::Trace) : _level(level) {}

    void Log(Level level, const std::string& message, const char* file, unsigned int line) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _records.push_back({level, message, file == nullptr ? "" : file, line});
    }
    void SetLevel(Level level) override { _level.store(level); }
    Level GetLevel() override
    {
        ++_levelQueries;
        return _level.load();
    }

    std::vector<LogRecord> Records() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _records;
    }
    std::vector<std::string> Messages() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        std::vector<std::string> messages;
        for (const auto& record : _records)
            messages.push_back(record.message);
        return messages;
    }
    // The messages at exactly `level`, in order.
    std::vector<std::string> MessagesAt(Level level) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        std::vector<std::string> messages;
        for (const auto& record : _records) {
            if (record.level == level)
                messages.push_back(record.message);
        }
        return messages;
    }
    int LevelQueries() const { return _levelQueries.load(); }
    // Forgets the records and the level queries; the level stays.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _records.clear();
        _levelQueries.store(0);
    }

private:
    // Atomic: worker threads ask for it while a test may change it.
    std::atomic<Level> _level;
    // Atomic: servers ask for the level from their worker threads.
    std::atomic<int> _levelQueries{0};
    // Guards _records.
    mutable std::mutex _mutex;
    std::vector<LogRecord> _records;
};

} // namespace Oru::Testing
