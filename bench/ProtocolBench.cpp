// Transactions per second of the command protocol against an in-memory module that answers at once: the
// stack's own cost, to be set against the wire's pace of one 64-byte report per millisecond each way, next
// to the same exchange through a bare hand-off, across threads and on one thread; allocations per transaction.
#include "Oru/DevireController/Communication/ICommunication.h"
#include "Oru/DevireController/ModuleTaskQueue.h"
#include "Oru/DevireController/Tessolan/CommunicationProtocolTessolan.h"

#include "AllocationCounter.h"
#include "InstantModule.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Oru::DevireController::ModuleTaskQueue;
using Oru::DevireController::Tessolan::CommunicationProtocolTessolan;

using Oru::Bench::AllocationCount;
using Oru::Bench::InstantModule;

// The largest LED request: 12 colours of one group, 39 bytes.
std::vector<uint8_t> LedRequest()
{
    std::vector<uint8_t> request(3 + 36, 0x40);
    request[0] = 0;
    request[1] = 1;
    request[2] = 36;
    return request;
}

// One LED request after another through a protocol over `queue` and `module`.
void RunTransactions(benchmark::State& state, ModuleTaskQueue& queue, InstantModule& module)
{
    CommunicationProtocolTessolan protocol(queue, std::shared_ptr<InstantModule>(&module, [](InstantModule*) {}), {});
    const std::vector<uint8_t> request = LedRequest();
    auto result = std::make_shared<std::vector<uint8_t>>();
    const AllocationCount count;
    for (auto _ : state) {
        const int written = protocol.TransmitCommand(request.data(), request.size(), result, 100, 1).get();
        benchmark::DoNotOptimize(written);
    }
    count.Report(state);
    state.SetItemsProcessed(state.iterations());
}

// Requested on the dispatching thread itself: the transaction runs inside the wait for its future.
void BM_TransactionOnTheDispatchingThread(benchmark::State& state)
{
    ModuleTaskQueue queue;
    InstantModule module;
    RunTransactions(state, queue, module);
}
BENCHMARK(BM_TransactionOnTheDispatchingThread);

// Requested from a program thread and run by the module's waiter thread, as the write passes do.
void BM_TransactionFromAnotherThread(benchmark::State& state)
{
    ModuleTaskQueue queue;
    InstantModule module;
    std::atomic<bool> stop{false};
    std::thread waiter([&] {
        while (!stop.load())
            queue.DispatchTasks(50);
    });
    // Until the waiter dispatches, this thread's requests would run deferred here.
    while (!queue.IsThreadProcessing())
        std::this_thread::yield();

    RunTransactions(state, queue, module);

    stop.store(true);
    // Wakes the waiter early; its future is not waited for, since the waiter may end before it runs.
    queue.AddTask([] { return 0; }, ModuleTaskQueue::Clock::now());
    waiter.join();
}
BENCHMARK(BM_TransactionFromAnotherThread)->UseRealTime();

// The least a hand-off costs: one waiter thread takes packaged tasks from a
// locked deque when a condition variable wakes it, and runs them.
class BareHandOff
{
public:
    BareHandOff() : _waiter([this] { Serve(); }) {}
    ~BareHandOff()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
        }
        _wake.notify_one();
        _waiter.join();
    }

    std::future<int> Post(std::packaged_task<int()>&& task)
    {
        std::future<int> future = task.get_future();
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _tasks.push_back(std::move(task));
        }
        _wake.notify_one();
        return future;
    }

private:
    void Serve()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _stop || !_tasks.empty(); });
            if (_tasks.empty())
                return;
            std::packaged_task<int()> task = std::move(_tasks.front());
            _tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    // Guards _tasks and _stop.
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::packaged_task<int()>> _tasks;
    bool _stop = false;
    std::thread _waiter;
};

// The module exchange of a transaction without the protocol: the request out,
// the acknowledgement in and copied to the caller's result.
std::packaged_task<int()> BareExchange(InstantModule& module, const std::vector<uint8_t>& request,
                                       const std::shared_ptr<std::vector<uint8_t>>& result)
{
    return std::packaged_task<int()>([&module, &request, result] {
        const int written = module.Write(request.data(), request.size(), 1);
        std::vector<uint8_t> reply;
        module.Read(reply, 100, 2);
        *result = reply;
        return written;
    });
}

// BM_TransactionFromAnotherThread's exchange through the bare hand-off.
void BM_BareHandOffToAnotherThread(benchmark::State& state)
{
    InstantModule module;
    BareHandOff handOff;
    const std::vector<uint8_t> request = LedRequest();
    auto result = std::make_shared<std::vector<uint8_t>>();
    const AllocationCount count;
    for (auto _ : state) {
        const int written = handOff.Post(BareExchange(module, request, result)).get();
        benchmark::DoNotOptimize(written);
    }
    count.Report(state);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareHandOffToAnotherThread)->UseRealTime();

// Takes every post for a foreign one, so that one thread queues and dispatches.
class ForeignPostsQueue : public ModuleTaskQueue
{
public:
    bool IsThreadProcessing() const override { return true; }
};

// The queue's share of a cross-thread transaction without the wake-ups, which
// dominate the times above: queued, dispatched and waited for on one thread.
void BM_TransactionQueuedThenDispatched(benchmark::State& state)
{
    ForeignPostsQueue queue;
    InstantModule module;
    CommunicationProtocolTessolan protocol(queue, std::shared_ptr<InstantModule>(&module, [](InstantModule*) {}), {});
    const std::vector<uint8_t> request = LedRequest();
    auto result = std::make_shared<std::vector<uint8_t>>();
    const AllocationCount count;
    for (auto _ : state) {
        std::future<int> written = protocol.TransmitCommand(request.data(), request.size(), result, 100, 1);
        queue.DispatchTasks(0);
        benchmark::DoNotOptimize(written.get());
    }
    count.Report(state);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TransactionQueuedThenDispatched);

// The same without the protocol and queue: a packaged exchange through a locked deque and back.
void BM_BareQueueThenRun(benchmark::State& state)
{
    InstantModule module;
    std::mutex mutex;
    std::deque<std::packaged_task<int()>> tasks;
    const std::vector<uint8_t> request = LedRequest();
    auto result = std::make_shared<std::vector<uint8_t>>();
    const AllocationCount count;
    for (auto _ : state) {
        std::packaged_task<int()> exchange = BareExchange(module, request, result);
        std::future<int> written = exchange.get_future();
        {
            std::lock_guard<std::mutex> lock(mutex);
            tasks.push_back(std::move(exchange));
        }
        std::packaged_task<int()> task;
        {
            std::lock_guard<std::mutex> lock(mutex);
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        task();
        benchmark::DoNotOptimize(written.get());
    }
    count.Report(state);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareQueueThenRun);

} // namespace
