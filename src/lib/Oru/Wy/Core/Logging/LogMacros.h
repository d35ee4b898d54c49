// Log statements that build their text only when the logger admits the level.
#pragma once

#include "Oru/Wy/Core/Logging/LogLine.h"
#include "Oru/Wy/Core/Logging/LoggingInterfaces.h"

// `logger` is a raw or shared pointer that may be null; `expression` is a
// stream insertion chain (`"x=" << x`), evaluated only when logged.
#define ORU_LOG(logger, level, expression)                                                         \
    do {                                                                                           \
        auto&& oruLogger_ = (logger);                                                              \
        const ::oru::logging::ILogger::Level oruLevel_ = (level);                                  \
        if (oruLogger_ && static_cast<int>(oruLogger_->GetLevel()) <= static_cast<int>(oruLevel_)) { \
            ::oru::logging::LogLine oruLine_;                                                      \
            oruLine_.Stream() << expression;                                                       \
            oruLogger_->Log(oruLevel_, oruLine_.Text(), __FILE__, __LINE__);                       \
        }                                                                                          \
    } while (false)

#define ORU_LOG_TRACE(logger, expression) ORU_LOG(logger, ::oru::logging::ILogger::Trace, expression)
#define ORU_LOG_DEBUG(logger, expression) ORU_LOG(logger, ::oru::logging::ILogger::Debug, expression)
#define ORU_LOG_INFO(logger, expression) ORU_LOG(logger, ::oru::logging::ILogger::Info, expression)
#define ORU_LOG_WARNING(logger, expression) ORU_LOG(logger, ::oru::logging::ILogger::Warning, expression)
#define ORU_LOG_ERROR(logger, expression) ORU_LOG(logger, ::oru::logging::ILogger::Error, expression)
#define ORU_LOG_FATAL(logger, expression) ORU_LOG(logger, ::oru::logging::ILogger::Fatal, expression)
