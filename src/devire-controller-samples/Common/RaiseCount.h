// A count that only grows, raised by the bus's thread for later arrivals while the main loop reads it.
#pragma once

#include <atomic>

namespace Oru::DevireController::Sample {

// Raises `count` to `value` when it is smaller.
// Threads: any.
template <typename T>
void RaiseCount(std::atomic<T>& count, typename std::atomic<T>::value_type value)
{
    T current = count.load();
    while (current < value && !count.compare_exchange_weak(current, value)) {
    }
}

} // namespace Oru::DevireController::Sample
