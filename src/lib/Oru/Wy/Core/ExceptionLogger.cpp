// Exception chains as log records.
#include "Oru/Wy/Core/ExceptionLogger.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/ExceptionChain.h"
#include "Oru/Wy/Core/Indentation.h"
#include "Oru/Wy/Core/Logging/StackInfo.h"

#include <string>

namespace Oru::Wy::Core {

namespace {
constexpr auto Debug = oru::logging::ILogger::Debug;
const char* const InvalidException = "Invalid exception";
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
    // Unlike the quoted entries these keep growing past 64 blanks.
    std::string text(indent > 0 ? static_cast<size_t>(indent) : 0u, ' ');
    text += e.what();
    logger.Log(Debug, text, nullptr, 0);
}

void ExceptionLogger::RecurseLogStack(ILogger& logger, const std::exception& e, int indent)
{
    // A loop rather than recursion: each member stays alive through its outer one.
    const std::exception* current = &e;
    while (HoldsNested(*current)) {
        const std::exception* inner = BaseException::Inner(current);
        if (inner == nullptr) {
            std::string text(indent > 0 ? static_cast<size_t>(indent) : 0u, ' ');
            text += InvalidException;
            logger.Log(Debug, text, nullptr, 0);
            return;
        }
        if (const auto* base = dynamic_cast<const BaseException*>(inner))
            Log(logger, *base, indent);
        else
            Log(logger, *inner, indent);
        current = inner;
        indent += 2;
    }
}

void ExceptionLogger::LogStack(ILogger& logger, const BaseException& e, const char*, unsigned)
{
    Log(logger, e, 0);
    RecurseLogStack(logger, e, 2);
    StackInfo::Log(&logger, BaseException::MostInnerBase(&e)->GetStack(), 0);
}

void ExceptionLogger::LogStack(ILogger& logger, const std::exception& e, const char* file, unsigned line)
{
    logger.Log(Debug, e.what(), file, line);
    RecurseLogStack(logger, e, 2);
}

void ExceptionLogger::LogStack(ILogger& logger, const std::exception_ptr& p, const char* file, unsigned line)
{
    PRECONDITION(p != nullptr, "No exception to log");
    try {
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
