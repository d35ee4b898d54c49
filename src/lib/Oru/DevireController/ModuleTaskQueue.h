// The per-module task queue: every piece of hardware work runs on the thread that dispatches it.
#pragma once

#include "Oru/Wy/Core/System/ConcurrentQueue.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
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

    // One queued piece of work and the promise of its result; moved, never copied.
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

        std::function<int()> work;
        // Empty in an empty task; a task destroyed unrun breaks the promise.
        std::optional<std::promise<int>> promise;
        // Arrival order; clock readings could tie or step, a counter cannot.
        uint64_t sequence = 0;
    };

    // How long SetIdleFunction from a foreign thread waits for the dispatcher.
    static constexpr std::chrono::milliseconds DefaultIdleInstallWait{1000};

    // The constructing thread is the dispatching thread until another one dispatches.
    ModuleTaskQueue();
    explicit ModuleTaskQueue(std::chrono::milliseconds idleInstallWait);
    // Queued tasks are destroyed without running; their futures report broken_promise.
    virtual ~ModuleTaskQueue();

    ModuleTaskQueue(const ModuleTaskQueue&) = delete;
    ModuleTaskQueue& operator=(const ModuleTaskQueue&) = delete;

    virtual void NotifyButtonChanged();
    // True when the calling thread is not the dispatching thread.
    virtual bool IsThreadProcessing() const;

    // Any thread. `when` is the caller's stamp and is not used: the queue
    // orders tasks by arrival. An exception of `task` goes to the future.
    std::future<int> AddTask(std::function<int()>&& task, Clock::time_point when);

    // Runs tasks and the idle function on the calling thread for up to
    // `milliseconds`: 1 when the idle function answered Return, 0 when the
    // time is up. One thread at a time. An exception of the idle function
    // leaves here, and that function is dropped.
    int DispatchTasks(int milliseconds);

    // Any thread; an empty function removes the idle function. Installed at
    // once on the dispatching thread; from another thread the call waits up
    // to the install wait and otherwise returns with the installation queued.
    void SetIdleFunction(IdleFunction&& idle);

    // Tasks waiting now, and tasks ever queued (deferred ones are not counted).
    std::size_t GetQueuedTaskCount() const;
    int GetTotalTaskCounter() const;

private:
    void RunQueuedTasks();
    void InstallIdleFunction(IdleFunction&& idle);

    Oru::Wy::Core::ConcurrentQueue<ModuleTask> _queue;
    std::atomic<int> _totalTaskCounter{0};
    std::atomic<uint64_t> _nextSequence{0};
    // Guards _idle and _idleGeneration. Normally only the dispatching thread
    // touches them, but a poster that races with a change of dispatcher runs
    // its installation on its own thread.
    std::mutex _idleMutex;
    IdleFunction _idle;
    // Counts installations, so that one made during an idle call (also of an
    // empty function) wins over putting the running function back.
    uint64_t _idleGeneration = 0;
    std::atomic<std::thread::id> _dispatchingThread;
    const std::chrono::milliseconds _idleInstallWait;
};

} // namespace Oru::DevireController
