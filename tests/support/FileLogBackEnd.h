// The log4cplus back end configured as a program would, with the project's rolling file appender on the root logger.
#pragma once

#include "Oru/Wy/Core/Logging/Log4CPlusLogger.h"
#include "Oru/Wy/Core/Logging/Log4CPlusLoggerFactory.h"

#include <log4cplus/configurator.h>
#include <log4cplus/logger.h>

#include <sstream>
#include <string>

namespace Oru::Testing {

// Records go to `path` as "<message>\n", appended (so a file emptied by
// another writer is written on at its end); the file rolls over above 200 KiB.
// The binary must link the log4cplus test state, which undoes this after the test.
inline void ConfigureFileLog(const std::string& path)
{
    const oru::logging::impl_log4cplus::Log4CPlusLoggerFactory registration;
    std::istringstream properties("log4cplus.rootLogger=TRACE, FILE\n"
                                  "log4cplus.appender.FILE=oru::logging::impl_log4cplus::CustomRollingFileAppender\n"
                                  "log4cplus.appender.FILE.File=" +
                                  path +
                                  "\n"
                                  "log4cplus.appender.FILE.MaxFileSize=200KB\n"
                                  "log4cplus.appender.FILE.MaxBackupIndex=1\n"
                                  "log4cplus.appender.FILE.Append=true\n"
                                  "log4cplus.appender.FILE.layout=log4cplus::PatternLayout\n"
                                  "log4cplus.appender.FILE.layout.ConversionPattern=%m%n\n");
    log4cplus::PropertyConfigurator configurator(properties);
    configurator.configure();
}

// The back end's logger of that name, as LoggingManager hands it to a program.
inline oru::logging::impl_log4cplus::Log4CPlusLogger BackEndLogger(const std::string& name = "devire")
{
    return oru::logging::impl_log4cplus::Log4CPlusLogger(log4cplus::Logger::getInstance(name));
}

} // namespace Oru::Testing
