// The per-module task queue: every piece of hardware work runs on the thread that dispatches it.
#pragma once

#include "Oru/Wy/Core/System/ConcurrentQueue.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <thread>

namespace Oru::DevireController {

// The idle function's answer to the dispatcher; any other value acts as Continue.
enum class TaskQueueControl : int
{
    // Drain the queue and call the idle function again while time is left.
    Continue = 0,
    // End the dispatch at once with 1.
    Return = 1,
    // Give the rest of the time to the queue: run one task if one arrives.
    WaitForTask = 2,
};

// Tasks posted from other threads are queued in posting order and run by the
// thread inside DispatchTasks. A task posted from the dispatching thread
// itself is not queued: it runs when its future is waited on, so that a task
// or the idle function can start further work and wait for it.
class ModuleTaskQueue
{
public:
    using Clock = std::chrono::steady_clock;
    using IdleFunction = std::function<TaskQueueControl(int milliseconds)>;

    // One queued piece of work and the promise of its result; moved, never
    // copied. It either runs or completes with a given result, once.
    struct ModuleTask
    {
        // An empty task: no work, no future, and running it does nothing.
        ModuleTask() = default;
        ModuleTask(std::function<int()>&& function, uint64_t order);
        ModuleTask(ModuleTask&&) = default;
        ModuleTask& operator=(ModuleTask&&) = default;
        ModuleTask(const ModuleTask&) = delete;
        ModuleTask& operator=(const ModuleTask&) = delete;

        // Calls the work once and hands its result or exception to the future.
        void Run();
        // The future gets `result` and the work is dropped without running.
        void Complete(int result);

        std::function<int()> work;
        // Empty in an empty task; a task destroyed unrun breaks the promise.
        std::optional<std::promise<int>> promise;
        // Arrival order; clock readings could tie or step, a counter cannot.
        uint64_t sequence = 0;
    };

    // How long SetIdleFunction from a foreign thread waits for the dispatcher.
    static constexpr std::chrono::milliseconds DefaultIdleInstallWait{1000};
    // How long a thread that does not dispatch waits for a queued task's
    // result before it gives up: longer than any transaction of the protocol.
    static constexpr std::chrono::milliseconds DefaultTaskWait{10000};

    // The constructing thread is the dispatching thread until another one dispatches.
    ModuleTaskQueue();
    explicit ModuleTaskQueue(std::chrono::milliseconds idleInstallWait);
    // Queued tasks are destroyed without running; their futures report broken_promise.
    virtual ~ModuleTaskQueue();

    ModuleTaskQueue(const ModuleTaskQueue&) = delete;
    ModuleTaskQueue& operator=(const ModuleTaskQueue&) = delete;

    // Threads: any.
    virtual void NotifyButtonChanged();
    // True when the calling thread is not the dispatching thread.
    // Threads: any.
    virtual bool IsThreadProcessing() const;

    // `when` is the caller's stamp and is not used: the queue orders tasks by
    // arrival. An exception of `task` goes to the future. On a closed queue a
    // task from another thread completes at once with the close result.
    // Threads: any.
    std::future<int> AddTask(std::function<int()>&& task, Clock::time_point when);

    // Runs tasks and the idle function on the calling thread for up to
    // `milliseconds`: 1 when the idle function answered Return, 0 when the
    // time is up. One thread at a time. An exception of the idle function
    // leaves here, and that function is dropped.
    // Threads: dispatcher.
    int DispatchTasks(int milliseconds);

    // An empty function removes the idle function. Installed at once on the
    // dispatching thread; from another thread the call waits up to the
    // install wait and otherwise returns with the installation queued.
    // Threads: any.
    void SetIdleFunction(IdleFunction&& idle);

    // Every task queued now, and every one another thread posts later,
    // completes with `result` without running; a dispatcher waiting on the
    // empty queue is woken. Deferred tasks of the dispatching thread still
    // run when waited on.
    // Threads: any.
    void Close(int result);
    // Takes tasks again after Close.
    // Threads: any.
    void Reopen();
    // Threads: any.
    bool IsClosed() const;

    // The result of a task's future: a deferred one runs now; a queued one is
    // waited for at most the task wait, after which the result is `expired`.
    // Threads: any.
    int WaitForResult(std::future<int>& future, int expired) const;
    // The same with the default task wait, for code that has no queue at hand.
    // Threads: any.
    static int WaitForResult(std::future<int>& future, int expired, std::chrono::milliseconds wait);
    // True when the future is ready within the task wait (a deferred one at once).
    // Threads: any.
    bool WaitForTask(std::future<int>& future) const;
    // Threads: any.
    std::chrono::milliseconds GetTaskWait() const;
    // Threads: main, before the module is shared.
    void SetTaskWait(std::chrono::milliseconds wait);

    // Tasks waiting now, and tasks ever queued (deferred ones are not counted).
    // Threads: any.
    std::size_t GetQueuedTaskCount() const;
    // Threads: any.
    int GetTotalTaskCounter() const;

private:
    void RunQueuedTasks();
    // Runs `task`, or completes it with the close result once closed.
    void RunOrComplete(ModuleTask& task);
    // Completes every queued task with the close result.
    void CompleteQueuedTasks();
    void InstallIdleFunction(IdleFunction&& idle);

    Oru::Wy::Core::ConcurrentQueue<ModuleTask> _queue;
    // Atomic: posting threads count, any thread reads.
    std::atomic<int> _totalTaskCounter{0};
    // Atomic: taken by every posting thread.
    std::atomic<uint64_t> _nextSequence{0};
    // Set by Close on any thread, read by posters and the dispatcher; the
    // result is stored before the flag is raised.
    std::atomic<bool> _closed{false};
    std::atomic<int> _closeResult{0};
    // Atomic: read by any thread that waits for a task.
    std::atomic<int64_t> _taskWaitMs{DefaultTaskWait.count()};
    // Guards _idle and _idleGeneration. Normally only the dispatching thread
    // touches them, but a poster that races with a change of dispatcher runs
    // its installation on its own thread.
    Oru::Wy::Core::Mutex _idleMutex;
    IdleFunction _idle ORU_GUARDED_BY(_idleMutex);
    // Counts installations, so that one made during an idle call (also of an
    // empty function) wins over putting the running function back.
    uint64_t _idleGeneration ORU_GUARDED_BY(_idleMutex) = 0;
    // Atomic: written by the dispatching thread, compared by every poster.
    std::atomic<std::thread::id> _dispatchingThread;
    const std::chrono::milliseconds _idleInstallWait;
};

} // namespace Oru::DevireController
