// The registry that keeps started operations alive until they end or time out.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/System/Mutex.h"
#include "Oru/Wy/Core/Threading/IPendingTasks.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

namespace Oru::Wy::Core {

class IAsync;
class IPendingTask;
class IPendingTaskFactory;

// Lives on the thread that constructs it, which runs the Qt event loop: pending
// tasks and their timers are made, fire and are released there only.
// Add and AddWithoutTimeOut may be called from any thread.
class PendingTasks : public QObject, public IPendingTasks
{
public:
    // `factory` must outlive the registry.
    PendingTasks(IPendingTaskFactory& factory, ILoggerFactory& loggers);
    // Releases what is still registered without ending it.
    ~PendingTasks() override;

    void Add(const std::shared_ptr<IAsync>& task) override;
    void AddWithoutTimeOut(const std::shared_ptr<IAsync>& task) override;

    // Connected to the completion of each registered operation; runs on the
    // registry's thread (completions from other threads arrive queued).
    // Throws PreCondition for a null sender and then changes nothing.
    void OnTaskTerminated(const IAsync* sender);

private:
    // An operation added from another thread, waiting for its pending task to be
    // made on the registry's thread.
    struct Arrival
    {
        std::uint64_t id = 0;
        std::shared_ptr<IAsync> task;
        bool withTimeOut = true;
    };

    // Adds on the registry's thread at once, from any other thread through Adopt.
    void Register(const std::shared_ptr<IAsync>& task, bool withTimeOut);
    std::shared_ptr<IPendingTask> MakePendingTask(const std::shared_ptr<IAsync>& task, bool withTimeOut);
    void AddFromOtherThread(const std::shared_ptr<IAsync>& task, bool withTimeOut) ORU_EXCLUDES(_mutex);
    void PrivateAdd(const std::shared_ptr<IPendingTask>& pendingTask) ORU_EXCLUDES(_mutex);
    void Adopt(std::uint64_t id) ORU_EXCLUDES(_mutex);
    void Connect(const std::shared_ptr<IAsync>& task);

    IPendingTaskFactory& _factory;
    std::shared_ptr<ILogger> _logger;
    // Guards _tasks, _arrivals and _nextArrival, which Add from other threads
    // changes while the registry's thread does.
    Mutex _mutex;
    std::vector<std::shared_ptr<IPendingTask>> _tasks ORU_GUARDED_BY(_mutex);
    std::vector<Arrival> _arrivals ORU_GUARDED_BY(_mutex);
    std::uint64_t _nextArrival ORU_GUARDED_BY(_mutex) = 0;
};

} // namespace Oru::Wy::Core
