// Writes a caught exception and its chain of nested exceptions to a stream.
#pragma once

#include "Oru/Wy/Core/BaseException.h"

#include <exception>
#include <ostream>
#include <string>

namespace Oru::Wy::Core {

// The prefix once, then one entry per chain member, each followed by the
// separator and each nested one two blanks deeper than its outer one. Every
// operation returns the stream it was given. The stream is the caller's to protect.
class ExceptionPrinter
{
public:
    ExceptionPrinter(std::string separator, std::string prefix);

    // "file:line" when `file` is not null; nothing otherwise.
    std::ostream& Log(std::ostream& os, const char* file, unsigned line) const;
    // Blanks and the message.
    std::ostream& Log(std::ostream& os, const std::exception& e, int indent) const;
    // Blanks, the quoted message, a blank, "file:line" when there is a file and
    // " in " and the function when there is one.
    std::ostream& Log(std::ostream& os, const BaseException& e, int indent) const;
    // The members nested in `e`, the first one at `indent`.
    std::ostream& RecurseLogStack(std::ostream& os, const std::exception& e, int indent) const;

    // `file` and `line` are not used: the exception carries its own site.
    std::ostream& LogStack(std::ostream& os, const BaseException& e, const char* file, unsigned line) const;
    std::ostream& LogStack(std::ostream& os, const std::exception& e, const char* file, unsigned line) const;
    // `p` must not be empty.
    std::ostream& LogStack(std::ostream& os, const std::exception_ptr& p, const char* file, unsigned line) const;

    // The exception being handled; call only inside a catch block.
    std::ostream& LogCurrentStack(std::ostream& os) const;
    std::string GetCurrentStack() const;

private:
    std::string _separator;
    std::string _prefix;
};

} // namespace Oru::Wy::Core
