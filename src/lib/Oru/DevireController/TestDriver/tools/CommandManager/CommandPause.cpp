// Sleeps on a condition variable that a stop wakes.
#include "Oru/DevireController/TestDriver/tools/CommandManager/CommandPause.h"

#include "Oru/Wy/Core/System/Deadline.h"

namespace Oru::DevireController {

bool CommandPause::Sleep(std::chrono::milliseconds duration)
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    if (duration > std::chrono::milliseconds::zero()) {
        // A wake-up before the deadline sleeps on.
        lock.WaitUntil(_condition, Oru::Wy::Core::DeadlineAfter(duration),
                       [this]() ORU_REQUIRES(_mutex) { return _stopped; });
    }
    return !_stopped;
}

void CommandPause::Stop()
{
    {
        Oru::Wy::Core::MutexLock lock(_mutex);
        _stopped = true;
    }
    _condition.notify_all();
}

} // namespace Oru::DevireController
