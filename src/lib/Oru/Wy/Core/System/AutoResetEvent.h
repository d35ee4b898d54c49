// The auto-reset event: every successful wait consumes the signal.
#pragma once

#include "Oru/Wy/Core/System/IAutoResetEvent.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <condition_variable>

namespace Oru::Wy::Core {

// Any thread may call any operation.
class AutoResetEvent : public IAutoResetEvent
{
public:
    AutoResetEvent() = default;
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void Set() override;
    void Reset() override;
    bool WaitOne() override;
    bool WaitOne(std::chrono::milliseconds timeout) override;

private:
    // Guards _flag, which setters and waiters on any threads share.
    Mutex _mutex;
    std::condition_variable _condition;
    bool _flag ORU_GUARDED_BY(_mutex) = false;
};

} // namespace Oru::Wy::Core
