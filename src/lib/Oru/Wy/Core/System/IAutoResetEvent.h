// A signal that one thread sets and a waiting thread consumes.
#pragma once

#include <chrono>

namespace Oru::Wy::Core {

class IAutoResetEvent
{
public:
    virtual ~IAutoResetEvent() = default;
    virtual void Set() = 0;
    virtual void Reset() = 0;
    // Blocks until set; consumes the signal.
    virtual bool WaitOne() = 0;
    // False when the time-out passed with the signal clear.
    virtual bool WaitOne(std::chrono::milliseconds timeout) = 0;
};

} // namespace Oru::Wy::Core
