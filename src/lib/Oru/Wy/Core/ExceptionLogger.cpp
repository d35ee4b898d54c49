// Exception chains as log records.
#include "Oru/Wy/Core/ExceptionLogger.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/ExceptionChain.h"
#include "Oru/Wy/Core/Indentation.h"
#include "Oru/Wy/Core/Logging/StackInfo.h"

#include <string>

namespace Oru::Wy::Core {

namespace {
// Turns a caught exception into log records. The exception_ptr overload of LogStack rethrows to
// learn the type and passes the exception to one of the other two overloads. These log the outer
// exception and leave the nested ones to RecurseLogStack, which picks the Log overload by each
// member's dynamic type.
constexpr auto Debug = oru::logging::ILogger::Debug;
const char* const InvalidException = "Invalid exception";

// Unlike the quoted entries these keep growing past 64 blanks.
std::string Padding(int indent)
{
    return std::string(indent > 0 ? static_cast<size_t>(indent) : 0u, ' ');
}
} // namespace

void ExceptionLogger::Log(ILogger& logger, const BaseException& e, int indent)
{
    std::string text = Indentation::Blanks(indent);
    text += '\'';
    text += e.what();
    text += '\'';
    const char* function = e.GetFunction();
    if (function != nullptr && *function != '\0') {
        text += " in ";
        text += function;
    }
    logger.Log(Debug, text, e.GetFile(), e.GetLine());
}

void ExceptionLogger::Log(ILogger& logger, const std::exception& e, int indent)
{
    logger.Log(Debug, Padding(indent) + e.what(), nullptr, 0);
}

void ExceptionLogger::RecurseLogStack(ILogger& logger, const std::exception& e, int indent)
{
    // Called with indent 2, the first nested member gets 2 blanks, the next 4, then 6.
    ForEachNested(e, indent, [&logger](const std::exception* inner, int blanks) {
        if (inner == nullptr)
            logger.Log(Debug, Padding(blanks) + InvalidException, nullptr, 0);
        else if (const auto* base = dynamic_cast<const BaseException*>(inner))
            Log(logger, *base, blanks);
        else
            Log(logger, *inner, blanks);
    });
}

void ExceptionLogger::LogStack(ILogger& logger, const BaseException& e, const char*, unsigned)
{
    Log(logger, e, 0);
    RecurseLogStack(logger, e, 2);
    // MostInnerBase is not null here, as it falls back to e. If e nests a BaseException that nests
    // a std::runtime_error, the middle one's stack is logged.
    StackInfo::Log(&logger, BaseException::MostInnerBase(&e)->GetStack(), 0);
}

void ExceptionLogger::LogStack(ILogger& logger, const std::exception& e, const char* file, unsigned line)
{
    // A plain std::exception knows no throw site, so the record takes the catching site's file and
    // line.
    logger.Log(Debug, e.what(), file, line);
    RecurseLogStack(logger, e, 2);
}

void ExceptionLogger::LogStack(ILogger& logger, const std::exception_ptr& p, const char* file, unsigned line)
{
    // Rethrowing an empty pointer is undefined, so that case throws PreCondition instead.
    PRECONDITION(p != nullptr, "No exception to log");
    try {
        // The BaseException handler must stand before the std::exception one, which would
        // otherwise catch it too and lose its throw site and stack.
        std::rethrow_exception(p);
    } catch (const BaseException& e) {
        LogStack(logger, e, file, line);
    } catch (const std::exception& e) {
        LogStack(logger, e, file, line);
    } catch (...) {
        logger.Log(Debug, InvalidException, file, line);
    }
}

} // namespace Oru::Wy::Core
