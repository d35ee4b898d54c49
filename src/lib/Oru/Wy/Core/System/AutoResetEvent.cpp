// The auto-reset event's waits.
#include "Oru/Wy/Core/System/AutoResetEvent.h"

#include "Oru/Wy/Core/System/Deadline.h"

namespace Oru::Wy::Core {

void AutoResetEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _flag = true;
    }
    _condition.notify_all();
}

void AutoResetEvent::Reset()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _flag = false;
}

bool AutoResetEvent::WaitOne()
{
    std::unique_lock<std::mutex> lock(_mutex);
    _condition.wait(lock, [this] { return _flag; });
    _flag = false;
    return true;
}

bool AutoResetEvent::WaitOne(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(_mutex);
    // The steady clock: a step of the wall clock neither ends nor stretches the wait.
    const auto deadline = DeadlineAfter(timeout);
    if (!_condition.wait_until(lock, deadline, [this] { return _flag; }))
        return false;
    _flag = false;
    return true;
}

} // namespace Oru::Wy::Core
