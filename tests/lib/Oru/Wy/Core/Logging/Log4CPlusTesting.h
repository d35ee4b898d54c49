// Helpers of the log4cplus back-end tests: an appender that records events,
// file reading and writing, and temporary configuration folders.
#pragma once

#include "Oru/Wy/Core/Logging/LoggingUtils.h"

#include <log4cplus/appender.h>
#include <log4cplus/spi/loggingevent.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace Oru::Testing {

struct RecordedEvent
{
    std::string logger;
    log4cplus::LogLevel level;
    std::string message;
    std::string file;
    int line;
    std::string function;
};

// Keeps every event it is given; log4cplus calls append under the appender's lock.
class RecordingAppender : public log4cplus::Appender
{
public:
    ~RecordingAppender() override { destructorImpl(); }

    void close() override { closed = true; }

    std::vector<RecordedEvent> Events() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _events;
    }

protected:
    void append(const log4cplus::spi::InternalLoggingEvent& event) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _events.push_back({event.getLoggerName(), event.getLogLevel(), event.getMessage(), event.getFile(),
                           event.getLine(), event.getFunction()});
    }

private:
    // Guards _events.
    mutable std::mutex _mutex;
    std::vector<RecordedEvent> _events;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

inline bool Exists(const std::string& path)
{
    return QFile::exists(QString::fromStdString(path));
}

// A temporary working folder with its own ./config/, and product and system
// configuration folders inside it, so that no test reads or writes the fixed ones.
class ConfigFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_root.isValid());
        _previousWorkingFolder = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(_root.path()));
        QDir root(_root.path());
        ASSERT_TRUE(root.mkdir("config") && root.mkdir("product") && root.mkdir("system"));
        Oru::Wy::Core::LoggingUtils::ConfigFolders folders;
        folders.product = Root() + "/product/";
        folders.system = Root() + "/system/";
        Oru::Wy::Core::LoggingUtils::SetConfigFolders(folders);
    }

    void TearDown() override
    {
        Oru::Wy::Core::LoggingUtils::SetConfigFolders({});
        QDir::setCurrent(_previousWorkingFolder);
    }

    std::string Root() const { return _root.path().toStdString(); }

private:
    QTemporaryDir _root;
    QString _previousWorkingFolder;
};

} // namespace Oru::Testing
