// One registered operation with its time-out.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Threading/IPendingTask.h"

#include <memory>

namespace Oru::Wy::Core {

class IAsync;
class ITimer;
class ITimerFactory;

// Lives on the thread that constructs it, which runs the Qt event loop its
// timer fires on.
class PendingTask : public IPendingTask
{
    Q_OBJECT

public:
    static constexpr int TimeOutMilliseconds = 300000;

    // Starts the time-out unless `withoutTimeOut`; the timer is made in both cases.
    PendingTask(const std::shared_ptr<IAsync>& task, ITimerFactory& timers, ILoggerFactory& loggers,
                bool withoutTimeOut);
    ~PendingTask() override;

    std::shared_ptr<IAsync> Task() const override;

private:
    void StartTimer();
    // Ends the operation on its behalf: every receiver of its completion,
    // the registry included, takes it as ended. The operation is not told.
    void OnTimerElapsed();

    std::shared_ptr<IAsync> _task;
    std::shared_ptr<ITimer> _timer;
    std::shared_ptr<ILogger> _logger;
};

} // namespace Oru::Wy::Core
