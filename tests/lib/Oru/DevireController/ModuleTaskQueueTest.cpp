// The module task queue: posting order, deferred tasks, the idle function and its answers, destruction.
#include "Oru/DevireController/ModuleTaskQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Oru::DevireController;
using namespace std::chrono_literals;

namespace {

using Clock = ModuleTaskQueue::Clock;

// Waits until another thread dispatches `queue`, so that posts from here are queued, not deferred.
void WaitUntilDispatching(const ModuleTaskQueue& queue)
{
    // For the thread that built the queue the test is false until another thread enters
    // DispatchTasks. The loop has no time limit, so the other thread must already be on its way
    // there.
    while (!queue.IsThreadProcessing())
        std::this_thread::yield();
}

// Records in which order and on which thread tasks ran.
struct RunLog
{
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;

    // The returned function points to this log, so the log must outlive the tasks. The id is also
    // the task's result and can be checked through the future.
    std::function<int()> Task(int id)
    {
        return [this, id] {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(id);
            threads.push_back(std::this_thread::get_id());
            return id;
        };
    }
};

} // namespace

// The constructing thread counts as the dispatcher, so posts from the poster thread are queued and
// stay there until DispatchTasks runs them here.
TEST(ModuleTaskQueueTest, ForeignPostsRunInPostingOrderOnTheDispatcher)
{
    ModuleTaskQueue queue; // this thread is the dispatching thread
    RunLog log;
    std::vector<std::future<int>> futures;
    std::thread poster([&] {
        for (int id : {1, 2, 3})
            futures.push_back(queue.AddTask(log.Task(id), Clock::now()));
    });
    // The join comes before the futures and the log are read, so this thread sees what the poster
    // wrote without a lock.
    poster.join();
    EXPECT_EQ(3, queue.GetTotalTaskCounter());
    EXPECT_EQ(3u, queue.GetQueuedTaskCount());
    EXPECT_TRUE(log.order.empty());

    // A budget of 0 still runs what is queued. The result is 0 because no idle function asked to
    // return.
    EXPECT_EQ(0, queue.DispatchTasks(0));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), log.order);
    for (const auto& thread : log.threads)
        EXPECT_EQ(std::this_thread::get_id(), thread);
    EXPECT_EQ(1, futures[0].get());
    EXPECT_EQ(3, futures[2].get());
    EXPECT_EQ(0u, queue.GetQueuedTaskCount());
}

// Concurrent posters must each keep their own order and lose nothing.
TEST(ModuleTaskQueueTest, ConcurrentPostersKeepTheirOrder)
{
    constexpr int PerPoster = 200;
    ModuleTaskQueue queue;
    std::mutex mutex;
    std::vector<int> ran;
    // The id is copied into each task because the loop variable has moved on or is gone when the
    // task runs. The futures are dropped at once, which does not keep a queued task from running.
    auto post = [&](int base) {
        for (int i = 0; i < PerPoster; ++i)
            queue.AddTask(
                [&, id = base + i] {
                    std::lock_guard<std::mutex> lock(mutex);
                    ran.push_back(id);
                    return 0;
                },
                Clock::now());
    };
    // The ids are 0 to 199 for the first poster and 1000 to 1199 for the second, so a comparison
    // with 1000 tells whose task ran.
    std::thread first(post, 0);
    std::thread second(post, 1000);
    first.join();
    second.join();
    queue.DispatchTasks(0);

    ASSERT_EQ(2u * PerPoster, ran.size());
    EXPECT_EQ(2 * PerPoster, queue.GetTotalTaskCounter());
    // Each start value is one below the poster's first id. The two sequences may be mixed in any
    // way, but a gap, a repeat or a swap within one of them breaks the step of 1.
    int lastFirst = -1;
    int lastSecond = 999;
    for (int id : ran) {
        int& last = id < 1000 ? lastFirst : lastSecond;
        EXPECT_EQ(last + 1, id);
        last = id;
    }
}

// A post from the dispatching thread is not queued, since that thread could wait for a task that
// only it can run. The task is tied to its future and runs inside get, in the waiting thread;
// neither counter notices it.
TEST(ModuleTaskQueueTest, PostFromTheDispatchingThreadRunsWhenWaitedOn)
{
    // Before any dispatch the constructing thread is the dispatching thread.
    ModuleTaskQueue queue;
    EXPECT_FALSE(queue.IsThreadProcessing());
    bool ran = false;
    std::future<int> future = queue.AddTask(
        [&] {
            ran = true;
            return 5;
        },
        Clock::now());
    EXPECT_FALSE(ran);
    EXPECT_EQ(0, queue.GetTotalTaskCounter());
    EXPECT_EQ(0u, queue.GetQueuedTaskCount());
    EXPECT_EQ(5, future.get());
    EXPECT_TRUE(ran);

    // A deferred task whose future is dropped never runs.
    bool dropped = false;
    queue.AddTask(
        [&] {
            dropped = true;
            return 0;
        },
        Clock::now());
    EXPECT_FALSE(dropped);
}

// A task that starts further work and waits for it must not deadlock the queue.
TEST(ModuleTaskQueueTest, TaskPostedFromInsideATaskRunsInItsWait)
{
    ModuleTaskQueue queue;
    std::thread::id innerThread;
    // Starts at -1 so that the 0 expected later proves that the outer task reached this reading.
    int innerQueued = -1;
    std::future<int> outer;
    std::thread poster([&] {
        outer = queue.AddTask(
            [&] {
                // This post comes from the dispatching thread, which is busy with the outer task.
                // It is therefore deferred and runs inside the get below, giving 7, and the outer
                // task returns 8.
                std::future<int> inner = queue.AddTask(
                    [&] {
                        innerThread = std::this_thread::get_id();
                        return 7;
                    },
                    Clock::now());
                innerQueued = static_cast<int>(queue.GetQueuedTaskCount());
                return inner.get() + 1;
            },
            Clock::now());
    });
    poster.join();
    queue.DispatchTasks(0);
    EXPECT_EQ(8, outer.get());
    EXPECT_EQ(0, innerQueued);
    EXPECT_EQ(std::this_thread::get_id(), innerThread);
    // Only the outer task went through the queue; the deferred inner one is not counted.
    EXPECT_EQ(1, queue.GetTotalTaskCounter());
}

// The decision between queueing and deferring must go through the virtual test.
TEST(ModuleTaskQueueTest, AddTaskAsksTheVirtualThreadTest)
{
    // Claims that another thread is dispatching, although this thread built the queue. Without the
    // virtual call the post would be deferred and the queue would stay empty.
    class AlwaysForeign : public ModuleTaskQueue
    {
    public:
        bool IsThreadProcessing() const override { return true; }
    };
    AlwaysForeign queue;
    std::future<int> future = queue.AddTask([] { return 3; }, Clock::now());
    EXPECT_EQ(1u, queue.GetQueuedTaskCount());
    queue.DispatchTasks(0);
    EXPECT_EQ(3, future.get());
}

// A throwing task must not end the dispatch loop for the tasks after it; the exception is stored
// in the future and comes out of get. A deferred task throws from get in the same way.
TEST(ModuleTaskQueueTest, TaskExceptionsGoToTheFutureOnly)
{
    ModuleTaskQueue queue;
    std::future<int> queued;
    std::thread poster([&] { queued = queue.AddTask([]() -> int { throw std::runtime_error("queued"); }, {}); });
    poster.join();
    EXPECT_NO_THROW(queue.DispatchTasks(0));
    EXPECT_THROW(queued.get(), std::runtime_error);

    std::future<int> deferred = queue.AddTask([]() -> int { throw std::runtime_error("deferred"); }, {});
    EXPECT_THROW(deferred.get(), std::runtime_error);
}

// A zero budget means running what is there and returning without any idle time, so even an idle
// function that would answer at once is not asked.
TEST(ModuleTaskQueueTest, ZeroBudgetDrainsWithoutCallingTheIdleFunction)
{
    ModuleTaskQueue queue;
    int idleCalls = 0;
    queue.SetIdleFunction([&](int) {
        ++idleCalls;
        return TaskQueueControl::Return;
    });
    RunLog log;
    std::thread poster([&] {
        queue.AddTask(log.Task(1), Clock::now());
        queue.AddTask(log.Task(2), Clock::now());
    });
    poster.join();
    EXPECT_EQ(0, queue.DispatchTasks(0));
    EXPECT_EQ((std::vector<int>{1, 2}), log.order);
    EXPECT_EQ(0, idleCalls);
}

TEST(ModuleTaskQueueTest, IdleReturnEndsTheDispatchAfterTheQueueIsDrained)
{
    ModuleTaskQueue queue;
    RunLog log;
    std::vector<int> remainingSeen;
    // The idle function logs itself as id 0, so the order 1, 0 shows that the queued task ran
    // before it was asked.
    queue.SetIdleFunction([&](int remaining) {
        remainingSeen.push_back(remaining);
        log.Task(0)();
        return TaskQueueControl::Return;
    });
    std::thread poster([&] { queue.AddTask(log.Task(1), Clock::now()); });
    poster.join();
    // The result 1 tells that the idle function ended the dispatch, as opposed to 0 when the time
    // ran out.
    EXPECT_EQ(1, queue.DispatchTasks(2000));
    EXPECT_EQ((std::vector<int>{1, 0}), log.order);
    ASSERT_EQ(1u, remainingSeen.size());
    // The argument is the rest of the budget in milliseconds, here above 0 and at most 2000.
    EXPECT_GT(remainingSeen[0], 0);
    EXPECT_LE(remainingSeen[0], 2000);
}

// WaitForTask hands the rest of the time to the queue: a task posted then runs at once.
TEST(ModuleTaskQueueTest, IdleWaitForTaskRunsATaskPostedMeanwhile)
{
    ModuleTaskQueue queue;
    std::promise<void> idleEntered;
    std::atomic<bool> taskRan{false};
    std::thread::id taskThread;
    int idleCalls = 0;
    bool ranBeforeSecondCall = false;
    queue.SetIdleFunction([&](int) {
        // The promise can be set once, and a second set_value would throw, so this belongs to the
        // first call alone.
        if (++idleCalls == 1) {
            idleEntered.set_value();
            return TaskQueueControl::WaitForTask;
        }
        ranBeforeSecondCall = taskRan.load();
        return TaskQueueControl::Return;
    });
    std::thread poster([&] {
        // Posting only after the first idle call makes sure that the task meets a dispatcher that
        // has already found its queue empty.
        idleEntered.get_future().wait();
        queue.AddTask(
            [&] {
                taskThread = std::this_thread::get_id();
                taskRan = true;
                return 0;
            },
            Clock::now());
    });
    // The budget is a full minute, so the dispatch ends early only if the post wakes it and the
    // second idle call answers Return.
    EXPECT_EQ(1, queue.DispatchTasks(60000));
    poster.join();
    EXPECT_TRUE(ranBeforeSecondCall);
    EXPECT_EQ(2, idleCalls);
    EXPECT_EQ(std::this_thread::get_id(), taskThread);
}

TEST(ModuleTaskQueueTest, IdleWaitForTaskUntilTheTimeIsUpReturnsZero)
{
    ModuleTaskQueue queue;
    int idleCalls = 0;
    queue.SetIdleFunction([&](int) {
        ++idleCalls;
        return TaskQueueControl::WaitForTask;
    });
    const auto start = Clock::now();
    EXPECT_EQ(0, queue.DispatchTasks(50));
    EXPECT_GE(Clock::now() - start, 50ms);
    // How often the wait comes back to the idle function is left open; just one call is certain.
    EXPECT_GE(idleCalls, 1);
}

// Continue, and every value that is no answer, call the idle function again until the time is up.
TEST(ModuleTaskQueueTest, IdleContinueAndUnknownAnswersKeepCalling)
{
    for (const auto answer : {TaskQueueControl::Continue, static_cast<TaskQueueControl>(7)}) {
        ModuleTaskQueue queue;
        int idleCalls = 0;
        queue.SetIdleFunction([&](int) {
            ++idleCalls;
            // The sleep keeps the repeated calls from spinning at full speed for the whole window.
            std::this_thread::sleep_for(1ms);
            return answer;
        });
        // A window much longer than one call, so that a loaded machine still makes several.
        const auto start = Clock::now();
        EXPECT_EQ(0, queue.DispatchTasks(200));
        EXPECT_GE(Clock::now() - start, 200ms);
        EXPECT_GT(idleCalls, 1);
    }
}

TEST(ModuleTaskQueueTest, WithoutIdleFunctionTheDispatcherWaitsAndRunsPostsAtOnce)
{
    ModuleTaskQueue queue;
    int result = -1;
    std::thread::id dispatcher;
    std::thread waiter([&] {
        dispatcher = std::this_thread::get_id();
        result = queue.DispatchTasks(200);
    });
    // Without this wait the post could come while this thread still counts as the dispatcher. It
    // would then be deferred, and wait_for would report that instead of ready.
    WaitUntilDispatching(queue);
    std::thread::id taskThread;
    std::future<int> future = queue.AddTask(
        [&] {
            taskThread = std::this_thread::get_id();
            return 1;
        },
        Clock::now());
    // Far less than the dispatch budget would be needed; the bound only guards against a hang.
    ASSERT_EQ(std::future_status::ready, future.wait_for(60s));
    waiter.join();
    EXPECT_EQ(0, result);
    EXPECT_EQ(dispatcher, taskThread);

    // The waiter has left, so this thread may dispatch itself; with an empty queue and no idle
    // function it must wait out the whole budget.
    const auto start = Clock::now();
    EXPECT_EQ(0, queue.DispatchTasks(100));
    EXPECT_GE(Clock::now() - start, 100ms);
}

TEST(ModuleTaskQueueTest, IdleFunctionInstalledFromInsideReplacesTheOldOne)
{
    ModuleTaskQueue queue;
    auto oldAlive = std::make_shared<int>(0);
    std::weak_ptr<int> oldWatch = oldAlive;
    int newCalls = 0;
    // The captured pointer lives as long as the old function does, so the weak pointer expires
    // exactly when the queue has let go of the last copy.
    queue.SetIdleFunction([&, keep = std::move(oldAlive)](int) {
        queue.SetIdleFunction([&](int) {
            ++newCalls;
            return TaskQueueControl::Return;
        });
        return TaskQueueControl::Return;
    });
    // The result 1 is the answer of the old function, which was still running when it was
    // replaced. The new one gets its first call in the next dispatch.
    EXPECT_EQ(1, queue.DispatchTasks(1000));
    EXPECT_TRUE(oldWatch.expired());
    EXPECT_EQ(0, newCalls);
    EXPECT_EQ(1, queue.DispatchTasks(1000));
    EXPECT_EQ(1, newCalls);
}

// Removing the idle function from inside it must not be undone by putting the running one back.
TEST(ModuleTaskQueueTest, IdleFunctionRemovedFromInsideStaysRemoved)
{
    ModuleTaskQueue queue;
    int calls = 0;
    queue.SetIdleFunction([&](int) {
        ++calls;
        queue.SetIdleFunction({});
        return TaskQueueControl::Continue;
    });
    // After the one call there is no idle function left, so the Continue answer leads to a plain
    // wait for the rest of the 20 ms and the result 0.
    EXPECT_EQ(0, queue.DispatchTasks(20));
    EXPECT_EQ(1, calls);
}

TEST(ModuleTaskQueueTest, ThrowingIdleFunctionLeavesTheDispatchAndIsDropped)
{
    ModuleTaskQueue queue;
    int calls = 0;
    queue.SetIdleFunction([&](int) -> TaskQueueControl {
        ++calls;
        throw std::runtime_error("idle");
    });
    EXPECT_THROW(queue.DispatchTasks(1000), std::runtime_error);
    // The exception has left the queue usable but without an idle function: this dispatch waits
    // its 10 ms, and the count stays at 1.
    EXPECT_EQ(0, queue.DispatchTasks(10));
    EXPECT_EQ(1, calls);

    // One that installed a successor before throwing leaves the successor.
    int successorCalls = 0;
    queue.SetIdleFunction([&](int) -> TaskQueueControl {
        queue.SetIdleFunction([&](int) {
            ++successorCalls;
            return TaskQueueControl::Return;
        });
        throw std::runtime_error("idle");
    });
    EXPECT_THROW(queue.DispatchTasks(1000), std::runtime_error);
    EXPECT_EQ(1, queue.DispatchTasks(1000));
    EXPECT_EQ(1, successorCalls);
}

TEST(ModuleTaskQueueTest, SetIdleFunctionOnTheDispatchingThreadInstallsAtOnce)
{
    ModuleTaskQueue queue;
    queue.SetIdleFunction([](int) { return TaskQueueControl::Return; });
    // The total counter stays at 0 because the installation did not go through the queue.
    EXPECT_EQ(0, queue.GetTotalTaskCounter());
    EXPECT_EQ(1, queue.DispatchTasks(1000));
}

// With nobody dispatching the call gives up after its wait; the next dispatch installs the function.
TEST(ModuleTaskQueueTest, SetIdleFunctionFromAForeignThreadWhileNobodyDispatches)
{
    EXPECT_EQ(1000ms, ModuleTaskQueue::DefaultIdleInstallWait);
    // The constructor argument shortens the time a foreign SetIdleFunction waits for its
    // installation, from the default second to 20 ms.
    ModuleTaskQueue queue(20ms);
    int calls = 0;
    std::thread setter([&] {
        const auto start = Clock::now();
        queue.SetIdleFunction([&](int) {
            ++calls;
            return TaskQueueControl::Return;
        });
        EXPECT_GE(Clock::now() - start, 20ms);
    });
    setter.join();
    // Giving up the wait does not withdraw the installation: it is still queued, and the dispatch
    // below runs it first and then calls the new function. What the function captures must
    // therefore outlive the call that set it.
    EXPECT_EQ(1u, queue.GetQueuedTaskCount());
    EXPECT_EQ(0, calls);
    EXPECT_EQ(1, queue.DispatchTasks(1000));
    EXPECT_EQ(1, calls);
}

// From a foreign thread while a dispatcher runs, the installation happens within the call.
TEST(ModuleTaskQueueTest, SetIdleFunctionFromAForeignThreadWhileDispatching)
{
    ModuleTaskQueue queue;
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = queue.DispatchTasks(60000); });
    WaitUntilDispatching(queue);
    // The dispatcher is in a wait of up to a minute. The installation has to wake it, and the new
    // function must be asked in that same dispatch, or the join below takes the whole minute.
    queue.SetIdleFunction([](int) { return TaskQueueControl::Return; });
    waiter.join();
    EXPECT_EQ(1, result.load());
}

TEST(ModuleTaskQueueTest, DestroyingTheQueueBreaksThePromisesOfQueuedTasks)
{
    auto queue = std::make_unique<ModuleTaskQueue>();
    bool ran = false;
    std::promise<void> posted;
    std::thread waiter([&] {
        std::future<int> future = queue->AddTask(
            [&] {
                ran = true;
                return 0;
            },
            Clock::now());
        // Signalled after AddTask has returned, so the queue is not destroyed while the waiter is
        // still using it. From here on the waiter touches just its future, which does not need the
        // queue.
        posted.set_value();
        try {
            future.get();
            ADD_FAILURE() << "the task ran";
        } catch (const std::future_error& e) {
            // Destroying the queue drops the task without running it, and the waiter gets
            // broken_promise instead of waiting for ever.
            EXPECT_EQ(std::make_error_code(std::future_errc::broken_promise), e.code());
        }
    });
    posted.get_future().wait();
    queue.reset();
    waiter.join();
    EXPECT_FALSE(ran);
}
