// Deadlines on the steady clock that saturate instead of overflowing.
#pragma once

#include <chrono>

namespace Oru::Wy::Core {

// Now plus `timeout` on the steady clock; a time-out too large to add (or
// negative) gives the clock's largest or current time.
inline std::chrono::steady_clock::time_point DeadlineAfter(std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    if (timeout <= std::chrono::milliseconds::zero())
        return now;
    const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now);
    if (timeout >= room)
        return Clock::time_point::max();
    return now + std::chrono::duration_cast<Clock::duration>(timeout);
}

} // namespace Oru::Wy::Core
