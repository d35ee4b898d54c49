// Writes a caught exception and its chain of nested exceptions to a logger.
#pragma once

#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Core/Logging/ILogger.h"

#include <exception>

namespace Oru::Wy::Core {

// One Debug record per chain member, each nested one two blanks deeper than its
// outer one, then the innermost BaseException's stack at Error. The records are
// handed to the logger without a level test: the logger decides what it keeps.
// No state; any thread may use it.
class ExceptionLogger
{
public:
    // Blanks (at most 64), the quoted message and " in " and the function when
    // there is one; the record's source is the throw site.
    static void Log(ILogger& logger, const BaseException& e, int indent);
    // Blanks and the message; no source.
    static void Log(ILogger& logger, const std::exception& e, int indent);
    // The members nested in `e`, the first one at `indent`.
    static void RecurseLogStack(ILogger& logger, const std::exception& e, int indent);

    // `file` and `line` are not used: the exception carries its own site.
    static void LogStack(ILogger& logger, const BaseException& e, const char* file, unsigned line);
    static void LogStack(ILogger& logger, const std::exception& e, const char* file, unsigned line);
    // The entry point of catch blocks: `p` is std::current_exception() and must
    // not be empty; `file` and `line` are the catching site's.
    static void LogStack(ILogger& logger, const std::exception_ptr& p, const char* file, unsigned line);
};

} // namespace Oru::Wy::Core
