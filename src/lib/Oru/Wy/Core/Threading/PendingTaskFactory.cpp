// The factory of pending tasks over a timer factory and a logger factory.
#include "Oru/Wy/Core/Threading/PendingTaskFactory.h"

#include "Oru/Wy/Core/Threading/PendingTask.h"

namespace Oru::Wy::Core {

PendingTaskFactory::PendingTaskFactory(ITimerFactory& timers, ILoggerFactory& loggers)
    : _timers(timers), _loggers(loggers)
{
}

std::shared_ptr<IPendingTask> PendingTaskFactory::Create(const std::shared_ptr<IAsync>& task)
{
    return std::make_shared<PendingTask>(task, _timers, _loggers, false);
}

std::shared_ptr<IPendingTask> PendingTaskFactory::CreateWithoutTimeOut(const std::shared_ptr<IAsync>& task)
{
    return std::make_shared<PendingTask>(task, _timers, _loggers, true);
}

} // namespace Oru::Wy::Core
