// A shared handle to an object the test owns on its stack, for interfaces that take shared ownership.
#pragma once

#include <memory>

namespace Oru::Testing {

// The object must outlive every copy of the handle.
template <class T>
std::shared_ptr<T> Borrowed(T& object)
{
    return std::shared_ptr<T>(&object, [](T*) {});
}

} // namespace Oru::Testing
