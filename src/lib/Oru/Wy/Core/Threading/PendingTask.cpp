// One registered operation with its time-out.
#include "Oru/Wy/Core/Threading/PendingTask.h"

#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Threading/IAsync.h"
#include "Oru/Wy/Core/Threading/ITimer.h"
#include "Oru/Wy/Core/Threading/ITimerFactory.h"

namespace Oru::Wy::Core {

PendingTask::PendingTask(const std::shared_ptr<IAsync>& task, ITimerFactory& timers,
                         ILoggerFactory& loggers, bool withoutTimeOut)
    : _task(task), _timer(timers.Create(true)), _logger(loggers.Create("PendingTask"))
{
    if (!withoutTimeOut)
        StartTimer();
}

PendingTask::~PendingTask() = default;

std::shared_ptr<IAsync> PendingTask::Task() const
{
    return _task;
}

void PendingTask::StartTimer()
{
    _timer->Start(TimeOutMilliseconds);
    connect(_timer.get(), &ITimer::elapsed, this, &PendingTask::OnTimerElapsed);
}

void PendingTask::OnTimerElapsed()
{
    // Without an operation there is nothing to end; the registry drops such
    // an entry at the next completion it sees.
    if (!_task)
        return;
    ORU_LOG_WARNING(_logger, _task->TypeName() << " has timed out");
    // The registry releases this pending task, its timer and its reference while
    // the signal is delivered: the local reference keeps the operation whole until
    // its own emission has returned, and nothing here touches a member afterwards.
    const std::shared_ptr<IAsync> task = _task;
    emit task->Event.Emitted(task.get(), true);
}

} // namespace Oru::Wy::Core
