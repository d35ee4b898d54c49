// The append-mode rolling file appender and its factory registration.
#include "Oru/Wy/Core/Logging/CustomRollingFileAppender.h"

#include <log4cplus/spi/factory.h>

#include <cstdint>
#include <memory>

namespace oru::logging::impl_log4cplus {

CustomRollingFileAppender::CustomRollingFileAppender(const log4cplus::tstring& filename, long maxFileSize,
                                                     int maxBackupIndex, bool immediateFlush, bool createDirs)
    : log4cplus::RollingFileAppender(filename, maxFileSize, maxBackupIndex, immediateFlush, createDirs)
{
}

CustomRollingFileAppender::CustomRollingFileAppender(const log4cplus::helpers::Properties& properties)
    : log4cplus::RollingFileAppender(properties)
{
}

CustomRollingFileAppender::~CustomRollingFileAppender() = default;

bool CustomRollingFileAppender::RegisterFactory()
{
    using Factory = log4cplus::spi::FactoryTempl<CustomRollingFileAppender, log4cplus::spi::AppenderFactory>;
    return log4cplus::spi::getAppenderFactoryRegistry().put(std::make_unique<Factory>(ClassName));
}

void CustomRollingFileAppender::append(const log4cplus::spi::InternalLoggingEvent& event)
{
    // With a lock file another process may have written: measure the real end.
    if (useLockFile)
        out.seekp(0, std::ios_base::end);
    if (IsBeyondMaximum())
        rollover(true);
    log4cplus::FileAppenderBase::append(event);
    if (IsBeyondMaximum())
        rollover(true);
}

void CustomRollingFileAppender::rollover(bool alreadyLocked)
{
    log4cplus::RollingFileAppender::rollover(alreadyLocked);
    // Exactly append: the Append property true and text mode.
    if (fileOpenMode != std::ios_base::app)
        return;
    // The base opened the fresh file truncated; open it again at its end in
    // append mode. A failing close sets the stream's failbit, cleared here as
    // after any close, so that the reopen decides the stream's state.
    out.close();
    out.clear();
    open(std::ios_base::out | std::ios_base::ate | std::ios_base::app);
}

bool CustomRollingFileAppender::IsBeyondMaximum()
{
    return static_cast<std::int64_t>(std::streamoff(out.tellp())) > static_cast<std::int64_t>(maxFileSize);
}

} // namespace oru::logging::impl_log4cplus
