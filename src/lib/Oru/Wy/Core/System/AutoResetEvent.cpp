// The auto-reset event's waits.
#include "Oru/Wy/Core/System/AutoResetEvent.h"

#include "Oru/Wy/Core/System/Deadline.h"

namespace Oru::Wy::Core {

void AutoResetEvent::Set()
{
    {
        MutexLock lock(_mutex);
        _flag = true;
    }
    _condition.notify_all();
}

void AutoResetEvent::Reset()
{
    MutexLock lock(_mutex);
    _flag = false;
}

bool AutoResetEvent::WaitOne()
{
    MutexLock lock(_mutex);
    lock.Wait(_condition, [this]() ORU_REQUIRES(_mutex) { return _flag; });
    _flag = false;
    return true;
}

bool AutoResetEvent::WaitOne(std::chrono::milliseconds timeout)
{
    MutexLock lock(_mutex);
    // The steady clock: a step of the wall clock neither ends nor stretches the wait.
    const auto deadline = DeadlineAfter(timeout);
    if (!lock.WaitUntil(_condition, deadline, [this]() ORU_REQUIRES(_mutex) { return _flag; }))
        return false;
    _flag = false;
    return true;
}

} // namespace Oru::Wy::Core
