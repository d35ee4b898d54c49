// Exception chains as text.
#include "Oru/Wy/Core/ExceptionPrinter.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/ExceptionChain.h"

#include <sstream>
#include <string>

namespace Oru::Wy::Core {

namespace {
// Renders a caught exception and its nested ones as text. GetCurrentStack collects in a string
// what LogCurrentStack writes, and that hands the exception in flight to the exception_ptr
// overload of LogStack. This overload rethrows it to choose between the BaseException and
// std::exception forms, which write the prefix and the outer entry and then call RecurseLogStack
// for the rest. The separator and prefix are set at construction and shared by the whole output.
const char* const InvalidException = "Invalid exception";

std::ostream& Blanks(std::ostream& os, int count)
{
    // A zero or negative count writes nothing.
    for (int i = 0; i < count; ++i)
        os.put(' ');
    return os;
}
} // namespace

ExceptionPrinter::ExceptionPrinter(std::string separator, std::string prefix)
    : _separator(std::move(separator)), _prefix(std::move(prefix))
{
}

std::ostream& ExceptionPrinter::Log(std::ostream& os, const char* file, unsigned line) const
{
    // std::to_string keeps the line number plain decimal even if the caller's stream is set to hex
    // or to a locale that groups digits.
    if (file != nullptr)
        os << file << ':' << std::to_string(line);
    return os;
}

std::ostream& ExceptionPrinter::Log(std::ostream& os, const std::exception& e, int indent) const
{
    return Blanks(os, indent) << e.what();
}

std::ostream& ExceptionPrinter::Log(std::ostream& os, const BaseException& e, int indent) const
{
    Blanks(os, indent) << '\'' << e.what() << "' ";
    if (e.GetFile() != nullptr)
        os << e.GetFile() << ':' << std::to_string(e.GetLine());
    const char* function = e.GetFunction();
    if (function != nullptr && *function != '\0')
        os << " in " << function;
    return os;
}

std::ostream& ExceptionPrinter::RecurseLogStack(std::ostream& os, const std::exception& e, int indent) const
{
    ForEachNested(e, indent, [this, &os](const std::exception* inner, int blanks) {
        if (inner == nullptr)
            Blanks(os, blanks) << InvalidException;
        else if (const auto* base = dynamic_cast<const BaseException*>(inner))
            Log(os, *base, blanks);
        else
            Log(os, *inner, blanks);
        // Written after the last member as well, so the text of a chain ends with a separator.
        os << _separator;
    });
    return os;
}

std::ostream& ExceptionPrinter::LogStack(std::ostream& os, const BaseException& e, const char*, unsigned) const
{
    os << _prefix;
    Log(os, e, 0) << _separator;
    // The outer entry stands at 0, so its first nested member starts at 2.
    return RecurseLogStack(os, e, 2);
}

std::ostream& ExceptionPrinter::LogStack(std::ostream& os, const std::exception& e, const char* file,
                                         unsigned line) const
{
    os << _prefix;
    Log(os, file, line) << e.what() << _separator;
    return RecurseLogStack(os, e, 2);
}

std::ostream& ExceptionPrinter::LogStack(std::ostream& os, const std::exception_ptr& p, const char* file,
                                         unsigned line) const
{
    // std::current_exception() is empty outside a catch block, so LogCurrentStack called there
    // ends in this PreCondition.
    PRECONDITION(p != nullptr, "No exception to print");
    try {
        // Handlers are tried in order: BaseException comes first because the std::exception
        // handler would match it as well.
        std::rethrow_exception(p);
    } catch (const BaseException& e) {
        return LogStack(os, e, file, line);
    } catch (const std::exception& e) {
        return LogStack(os, e, file, line);
    } catch (...) {
        return Log(os, file, line) << InvalidException;
    }
}

std::ostream& ExceptionPrinter::LogCurrentStack(std::ostream& os) const
{
    // The null file means no catching site is printed before a plain std::exception's message.
    return LogStack(os, std::current_exception(), nullptr, 0);
}

std::string ExceptionPrinter::GetCurrentStack() const
{
    std::ostringstream os;
    LogCurrentStack(os);
    return os.str();
}

} // namespace Oru::Wy::Core
