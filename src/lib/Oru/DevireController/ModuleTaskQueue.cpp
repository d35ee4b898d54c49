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
        promise->set_exception(std::current_exception());
        return;
    }
    promise->set_value(result);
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
        std::lock_guard<std::mutex> lock(_idleMutex);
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
    _queue.Insert(std::move(queued),
                  [](const ModuleTask& item, const ModuleTask& waiting) { return item.sequence < waiting.sequence; });
    ++_totalTaskCounter;
    return future;
}

void ModuleTaskQueue::RunQueuedTasks()
{
    // Each task dies before the next one runs, and with it what its work holds.
    for (;;) {
        ModuleTask task;
        if (!_queue.TryPop(task, std::chrono::milliseconds(0)))
            return;
        task.Run();
    }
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
                std::lock_guard<std::mutex> lock(_idleMutex);
                idle.swap(_idle);
                generation = _idleGeneration;
            }
            if (idle) {
                // The field stays empty during the call; if the call throws, `idle` dies with it.
                idleCalled = true;
                const TaskQueueControl answer = idle(ClampToInt(remaining));
                {
                    std::lock_guard<std::mutex> lock(_idleMutex);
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
                    task.Run();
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
        std::lock_guard<std::mutex> lock(_idleMutex);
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
