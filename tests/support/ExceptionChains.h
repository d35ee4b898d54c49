// Builds chains of nested exceptions, outermost first, for the report tests.
#pragma once

#include "Oru/Wy/Core/BaseException.h"

#include <cstdlib>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Oru::Testing {

// Throws one chain member; called inside a catch block it nests the exception
// being handled.
using ChainMember = std::function<void()>;

inline ChainMember BaseMember(std::string message, Oru::Wy::Core::SourceInfo source)
{
    return [=] { std::throw_with_nested(Oru::Wy::Core::BaseException(source, message)); };
}

inline ChainMember StdMember(std::string message)
{
    return [=] { std::throw_with_nested(std::runtime_error(message)); };
}

// A member that is no std::exception; it ends the chain.
inline ChainMember IntMember()
{
    return [] { throw 42; };
}

// Throws members[index] with every later member nested inside it.
[[noreturn]] inline void ThrowChain(const std::vector<ChainMember>& members, size_t index = 0)
{
    if (index + 1 < members.size()) {
        try {
            ThrowChain(members, index + 1);
        } catch (...) {
            members[index]();
        }
    } else {
        members[index]();
    }
    std::abort();
}

inline std::exception_ptr CaptureChain(const std::vector<ChainMember>& members)
{
    try {
        ThrowChain(members);
    } catch (...) {
        return std::current_exception();
    }
}

} // namespace Oru::Testing
