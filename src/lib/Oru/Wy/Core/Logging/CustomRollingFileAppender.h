// A log4cplus rolling file appender that keeps appending after a rollover.
#pragma once

#include <log4cplus/fileappender.h>
#include <log4cplus/helpers/property.h>
#include <log4cplus/spi/loggingevent.h>
#include <log4cplus/tstring.h>

namespace oru::logging::impl_log4cplus {

// log4cplus's own rolling appender reopens the fresh file truncated, so a
// second writer of the same file (another process) and this one overwrite each
// other after the first rollover. With Append true this one reopens the fresh
// file in append mode, like the first file, so every write lands at its end.
class CustomRollingFileAppender : public log4cplus::RollingFileAppender
{
public:
    // The class name that property files give as an appender's class.
    static constexpr const char* ClassName = "oru::logging::impl_log4cplus::CustomRollingFileAppender";

    // Same parameters, properties and defaults as log4cplus::RollingFileAppender.
    CustomRollingFileAppender(const log4cplus::tstring& filename, long maxFileSize = 10 * 1024 * 1024,
                              int maxBackupIndex = 1, bool immediateFlush = true, bool createDirs = false);
    explicit CustomRollingFileAppender(const log4cplus::helpers::Properties& properties);
    ~CustomRollingFileAppender() override;

    // Registers ClassName in log4cplus's appender factory registry; a name
    // already registered keeps its first factory (false).
    static bool RegisterFactory();

protected:
    // Called by doAppend under the appender's lock.
    void append(const log4cplus::spi::InternalLoggingEvent& event) override;
    // Replaces the base's rollover, which is not virtual: append calls this one.
    void rollover(bool alreadyLocked = false);

private:
    bool IsBeyondMaximum();
};

} // namespace oru::logging::impl_log4cplus
