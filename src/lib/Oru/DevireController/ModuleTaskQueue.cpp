// Posting, dispatching and the idle function of the module task queue.
#include "Oru/DevireController/ModuleTaskQueue.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <utility>

namespace Oru::DevireController {

ModuleTaskQueue::ModuleTask::ModuleTask(std::function<int()>&& function, uint64_t order)
    : work(std::move(function)), promise(std::in_place), sequence(order)
{
}

void ModuleTaskQueue::ModuleTask::Run()
{
    if (!promise)
        return;
    int result = 0;
    try {
        result = work();
    } catch (...) {
        work = nullptr;
        promise->set_exception(std::current_exception());
        promise.reset();
        return;
    }
    work = nullptr;
    promise->set_value(result);
    promise.reset();
}

void ModuleTaskQueue::ModuleTask::Complete(int result)
{
    if (!promise)
        return;
    // Dropped before the result is published, so that what the work holds
    // is released before a waiter goes on.
    work = nullptr;
    promise->set_value(result);
    promise.reset();
}

ModuleTaskQueue::ModuleTaskQueue() : ModuleTaskQueue(DefaultIdleInstallWait) {}

ModuleTaskQueue::ModuleTaskQueue(std::chrono::milliseconds idleInstallWait)
    : _dispatchingThread(std::this_thread::get_id()), _idleInstallWait(idleInstallWait)
{
}

ModuleTaskQueue::~ModuleTaskQueue()
{
    // The idle function goes first: it may refer to what the queued tasks use.
    IdleFunction idle;
    {
        Oru::Wy::Core::MutexLock lock(_idleMutex);
        idle.swap(_idle);
    }
}

void ModuleTaskQueue::NotifyButtonChanged() {}

bool ModuleTaskQueue::IsThreadProcessing() const
{
    return _dispatchingThread.load() != std::this_thread::get_id();
}

std::future<int> ModuleTaskQueue::AddTask(std::function<int()>&& task, Clock::time_point /*when*/)
{
    if (!IsThreadProcessing())
        return std::async(std::launch::deferred, std::move(task));

    ModuleTask queued(std::move(task), _nextSequence.fetch_add(1));
    std::future<int> future = queued.promise->get_future();
    if (_closed.load(std::memory_order_acquire)) {
        queued.Complete(_closeResult.load());
        return future;
    }
    _queue.Insert(std::move(queued),
                  [](const ModuleTask& item, const ModuleTask& waiting) { return item.sequence < waiting.sequence; });
    ++_totalTaskCounter;
    // A Close between the check above and the insertion has already drained
    // the queue: drain again, so that this task cannot wait for ever.
    if (_closed.load(std::memory_order_acquire))
        CompleteQueuedTasks();
    return future;
}

void ModuleTaskQueue::RunOrComplete(ModuleTask& task)
{
    if (_closed.load(std::memory_order_acquire))
        task.Complete(_closeResult.load());
    else
        task.Run();
}

void ModuleTaskQueue::RunQueuedTasks()
{
    // Close may drain the queue from another thread, so every pop is a try.
    // Each task dies before the next one runs, and with it what its work holds.
    for (;;) {
        ModuleTask task;
        if (!_queue.TryPop(task, std::chrono::milliseconds(0)))
            return;
        RunOrComplete(task);
    }
}

void ModuleTaskQueue::CompleteQueuedTasks()
{
    const int result = _closeResult.load();
    ModuleTask task;
    while (_queue.TryPop(task, std::chrono::milliseconds(0)))
        task.Complete(result);
}

void ModuleTaskQueue::Close(int result)
{
    _closeResult.store(result);
    _closed.store(true, std::memory_order_release);
    CompleteQueuedTasks();
    // Wakes a dispatcher that waits on the empty queue; it runs nothing.
    _queue.Insert(ModuleTask([] { return 1; }, _nextSequence.fetch_add(1)),
                  [](const ModuleTask& item, const ModuleTask& waiting) { return item.sequence < waiting.sequence; });
    ++_totalTaskCounter;
}

void ModuleTaskQueue::Reopen()
{
    _closed.store(false, std::memory_order_release);
}

bool ModuleTaskQueue::IsClosed() const
{
    return _closed.load(std::memory_order_acquire);
}

bool ModuleTaskQueue::WaitForTask(std::future<int>& future) const
{
    const std::future_status status = future.wait_for(GetTaskWait());
    return status != std::future_status::timeout;
}

int ModuleTaskQueue::WaitForResult(std::future<int>& future, int expired) const
{
    return WaitForResult(future, expired, GetTaskWait());
}

int ModuleTaskQueue::WaitForResult(std::future<int>& future, int expired, std::chrono::milliseconds wait)
{
    if (future.wait_for(wait) == std::future_status::timeout)
        return expired;
    return future.get();
}

std::chrono::milliseconds ModuleTaskQueue::GetTaskWait() const
{
    return std::chrono::milliseconds(_taskWaitMs.load());
}

void ModuleTaskQueue::SetTaskWait(std::chrono::milliseconds wait)
{
    _taskWaitMs.store(wait.count());
}

namespace {

// Whole milliseconds left of `budget` since `start`, truncated.
int64_t RemainingMilliseconds(ModuleTaskQueue::Clock::time_point start, std::chrono::nanoseconds budget)
{
    const auto elapsed = ModuleTaskQueue::Clock::now() - start;
    return std::chrono::duration_cast<std::chrono::milliseconds>(budget - elapsed).count();
}

int ClampToInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

int ModuleTaskQueue::DispatchTasks(int milliseconds)
{
    _dispatchingThread.store(std::this_thread::get_id());
    // No time to spend: drain once, as the loop below would, without reading the clock.
    if (milliseconds <= 0) {
        RunQueuedTasks();
        return 0;
    }
    const Clock::time_point start = Clock::now();
    const std::chrono::nanoseconds budget = std::chrono::milliseconds(milliseconds);

    for (;;) {
        RunQueuedTasks();

        const int64_t remaining = RemainingMilliseconds(start, budget);
        if (remaining >= 1) {
            bool waitForTask = true;
            bool idleCalled = false;
            IdleFunction idle;
            uint64_t generation = 0;
            {
                Oru::Wy::Core::MutexLock lock(_idleMutex);
                idle.swap(_idle);
                generation = _idleGeneration;
            }
            if (idle) {
                // The field stays empty during the call; if the call throws, `idle` dies with it.
                idleCalled = true;
                const TaskQueueControl answer = idle(ClampToInt(remaining));
                {
                    Oru::Wy::Core::MutexLock lock(_idleMutex);
                    if (_idleGeneration == generation)
                        _idle.swap(idle);
                }
                if (answer == TaskQueueControl::Return)
                    return 1;
                waitForTask = answer == TaskQueueControl::WaitForTask;
            }
            if (waitForTask) {
                // The idle call may have used part of the time: wait only for what is left.
                const int64_t left =
                    idleCalled ? std::max<int64_t>(RemainingMilliseconds(start, budget), 0) : remaining;
                ModuleTask task;
                if (_queue.TryPop(task, std::chrono::milliseconds(left)))
                    RunOrComplete(task);
            }
        }

        if (Clock::now() - start >= budget)
            return 0;
    }
}

void ModuleTaskQueue::InstallIdleFunction(IdleFunction&& idle)
{
    IdleFunction previous = std::move(idle);
    {
        Oru::Wy::Core::MutexLock lock(_idleMutex);
        _idle.swap(previous);
        ++_idleGeneration;
    }
    // `previous` now holds the old function and is destroyed outside the lock.
}

void ModuleTaskQueue::SetIdleFunction(IdleFunction&& idle)
{
    std::future<int> installed = AddTask(
        [this, function = std::move(idle)]() mutable {
            InstallIdleFunction(std::move(function));
            return 0;
        },
        Clock::now());
    if (installed.wait_for(std::chrono::seconds(0)) == std::future_status::deferred) {
        installed.get();
        return;
    }
    if (installed.wait_for(_idleInstallWait) == std::future_status::ready)
        installed.get();
}

std::size_t ModuleTaskQueue::GetQueuedTaskCount() const
{
    return _queue.Size();
}

int ModuleTaskQueue::GetTotalTaskCounter() const
{
    return _totalTaskCounter.load();
}

} // namespace Oru::DevireController
