// Transactions per second of the command protocol against an in-memory module that answers at once: the
// stack's own cost, to be set against the wire's pace of one 64-byte report per millisecond each way.
#include "Oru/DevireController/Communication/ICommunication.h"
#include "Oru/DevireController/ModuleTaskQueue.h"
#include "Oru/DevireController/Tessolan/CommunicationProtocolTessolan.h"

#include "InstantModule.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Oru::DevireController::ModuleTaskQueue;
using Oru::DevireController::Tessolan::CommunicationProtocolTessolan;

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
    for (auto _ : state) {
        const int written = protocol.TransmitCommand(request.data(), request.size(), result, 100, 1).get();
        benchmark::DoNotOptimize(written);
    }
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

} // namespace
