// The registry that keeps started operations alive until they end or time out.
#include "Oru/Wy/Core/Threading/PendingTasks.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Threading/IAsync.h"
#include "Oru/Wy/Core/Threading/IPendingTask.h"
#include "Oru/Wy/Core/Threading/IPendingTaskFactory.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

namespace Oru::Wy::Core {

PendingTasks::PendingTasks(IPendingTaskFactory& factory, ILoggerFactory& loggers)
    : QObject(nullptr), _factory(factory), _logger(loggers.Create("PendingTasks"))
{
}

PendingTasks::~PendingTasks()
{
    // Nothing that the released operations emit on their way out may reach a
    // registry whose members are going.
    MutexLock lock(_mutex);
    for (const auto& pendingTask : _tasks) {
        if (pendingTask && pendingTask->Task())
            QObject::disconnect(&pendingTask->Task()->Event, nullptr, this, nullptr);
    }
    for (const auto& arrival : _arrivals) {
        if (arrival.task)
            QObject::disconnect(&arrival.task->Event, nullptr, this, nullptr);
    }
}

void PendingTasks::Add(const std::shared_ptr<IAsync>& task)
{
    Register(task, true);
}

void PendingTasks::AddWithoutTimeOut(const std::shared_ptr<IAsync>& task)
{
    Register(task, false);
}

void PendingTasks::Register(const std::shared_ptr<IAsync>& task, bool withTimeOut)
{
    if (QThread::currentThread() == thread())
        PrivateAdd(MakePendingTask(task, withTimeOut));
    else
        AddFromOtherThread(task, withTimeOut);
}

std::shared_ptr<IPendingTask> PendingTasks::MakePendingTask(const std::shared_ptr<IAsync>& task, bool withTimeOut)
{
    return withTimeOut ? _factory.Create(task) : _factory.CreateWithoutTimeOut(task);
}

// A pending task made here would own a timer of this thread, which may run no
// event loop, and would be released on the registry's thread while that timer
// runs. So the operation is connected and held at once (no completion is missed)
// and its pending task is made on the registry's thread.
void PendingTasks::AddFromOtherThread(const std::shared_ptr<IAsync>& task, bool withTimeOut)
{
    std::uint64_t id = 0;
    {
        MutexLock lock(_mutex);
        id = _nextArrival++;
        Connect(task);
        _arrivals.push_back({id, task, withTimeOut});
    }
    QMetaObject::invokeMethod(this, [this, id] { Adopt(id); }, Qt::QueuedConnection);
}

void PendingTasks::PrivateAdd(const std::shared_ptr<IPendingTask>& pendingTask)
{
    MutexLock lock(_mutex);
    // An entry without an operation stays in the list until the next completion
    // drops it with a warning.
    if (pendingTask)
        Connect(pendingTask->Task());
    _tasks.push_back(pendingTask);
}

void PendingTasks::Connect(const std::shared_ptr<IAsync>& task)
{
    if (task)
        connect(&task->Event, &AsyncEvent::Emitted, this, &PendingTasks::OnTaskTerminated);
}

void PendingTasks::Adopt(std::uint64_t id)
{
    Arrival arrival;
    {
        MutexLock lock(_mutex);
        const auto found = std::find_if(_arrivals.begin(), _arrivals.end(),
                                        [id](const Arrival& a) { return a.id == id; });
        // Ended before its pending task was made: already released.
        if (found == _arrivals.end())
            return;
        arrival = std::move(*found);
        _arrivals.erase(found);
    }
    std::shared_ptr<IPendingTask> pendingTask;
    try {
        pendingTask = MakePendingTask(arrival.task, arrival.withTimeOut);
    } catch (const std::exception& e) {
        // This runs from the event loop, which must not see an exception; the
        // operation stays connected and is released here.
        ORU_LOG_ERROR(_logger, (arrival.task ? arrival.task->TypeName() : std::string("Task"))
                                   << " could not be registered: " << e.what());
        return;
    }
    // No completion can have run in between: completions run on this thread.
    MutexLock lock(_mutex);
    _tasks.push_back(pendingTask);
}

void PendingTasks::OnTaskTerminated(const IAsync* sender)
{
    // Destroyed after the lock is released, so that an operation's destructor
    // that adds or ends something cannot deadlock on the mutex.
    std::vector<std::shared_ptr<IPendingTask>> released;
    std::vector<Arrival> releasedArrivals;
    MutexLock lock(_mutex);
    PRECONDITION(sender, "Sender is null");

    std::vector<std::shared_ptr<IPendingTask>> kept;
    kept.reserve(_tasks.size());
    // Copies, so that the list stays whole should a log statement throw.
    for (const auto& entry : _tasks) {
        const IAsync* task = entry ? entry->Task().get() : nullptr;
        if (task == nullptr)
            ORU_LOG_WARNING(_logger, "Task is null and will be removed");
        if (task == nullptr || task == sender)
            released.push_back(entry);
        else
            kept.push_back(entry);
    }
    _tasks.swap(kept);

    const auto ended = std::stable_partition(_arrivals.begin(), _arrivals.end(),
                                             [sender](const Arrival& a) { return a.task.get() != sender; });
    std::move(ended, _arrivals.end(), std::back_inserter(releasedArrivals));
    _arrivals.erase(ended, _arrivals.end());
}

} // namespace Oru::Wy::Core
