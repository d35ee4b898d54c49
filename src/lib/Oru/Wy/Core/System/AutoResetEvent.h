// The auto-reset event: every successful wait consumes the signal.
#pragma once

#include "Oru/Wy/Core/System/IAutoResetEvent.h"

#include <condition_variable>
#include <mutex>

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
    // Guards _flag.
    std::mutex _mutex;
    std::condition_variable _condition;
    bool _flag = false;
};

} // namespace Oru::Wy::Core
