// Walking an exception's chain of nested exceptions.
#pragma once

#include "Oru/Wy/Core/BaseException.h"

#include <exception>

namespace Oru::Wy::Core {

// True when `e` holds a nested exception of any type; BaseException::Inner then
// gives null only for a member that is no std::exception.
inline bool HoldsNested(const std::exception& e)
{
    const auto* nested = dynamic_cast<const std::nested_exception*>(&e);
    return nested != nullptr && nested->nested_ptr() != nullptr;
}

// Calls visit(member, indent) for each member nested in `e`, outermost first, the
// first one at `indent` and each further one two blanks deeper. A member that is
// no std::exception is visited as null and ends the walk. A loop rather than
// recursion: each member stays alive through its outer one.
template <typename Visit>
void ForEachNested(const std::exception& e, int indent, Visit&& visit)
{
    const std::exception* current = &e;
    while (HoldsNested(*current)) {
        const std::exception* inner = BaseException::Inner(current);
        visit(inner, indent);
        if (inner == nullptr)
            return;
        current = inner;
        indent += 2;
    }
}

} // namespace Oru::Wy::Core
