// Tells the end of an exception chain from a nested member of a foreign type.
#pragma once

#include <exception>

namespace Oru::Wy::Core {

// True when `e` holds a nested exception of any type; BaseException::Inner then
// gives null only for a member that is no std::exception.
inline bool HoldsNested(const std::exception& e)
{
    const auto* nested = dynamic_cast<const std::nested_exception*>(&e);
    return nested != nullptr && nested->nested_ptr() != nullptr;
}

} // namespace Oru::Wy::Core
