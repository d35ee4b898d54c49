// The factory of pending tasks over a timer factory and a logger factory.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Threading/IPendingTaskFactory.h"

namespace Oru::Wy::Core {

class ITimerFactory;

class PendingTaskFactory : public IPendingTaskFactory
{
public:
    // Both factories must outlive this one.
    PendingTaskFactory(ITimerFactory& timers, ILoggerFactory& loggers);

    std::shared_ptr<IPendingTask> Create(const std::shared_ptr<IAsync>& task) override;
    std::shared_ptr<IPendingTask> CreateWithoutTimeOut(const std::shared_ptr<IAsync>& task) override;

private:
    ITimerFactory& _timers;
    ILoggerFactory& _loggers;
};

} // namespace Oru::Wy::Core
