// Counts every allocation of a benchmark program; include it in one source file of the program only.
#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace Oru::Bench {

// Allocations through operator new so far, from any thread.
inline std::atomic<uint64_t> allocations{0};

// Reports the allocations made, on every thread, from construction to Report, per iteration.
class AllocationCount
{
public:
    AllocationCount() : _start(allocations.load()) {}
    void Report(benchmark::State& state) const
    {
        state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations.load() - _start),
                                                           benchmark::Counter::kAvgIterations);
    }

private:
    const uint64_t _start;
};

} // namespace Oru::Bench

// The array and non-throwing forms call these; the aligned forms stay the library's own, uncounted.
void* operator new(std::size_t size)
{
    Oru::Bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
