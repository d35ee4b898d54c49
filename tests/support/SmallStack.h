// Runs a function on a thread whose stack is as small as a civetweb worker's.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <stdexcept>

namespace Oru::Testing {

// About what civetweb gives each of its workers.
constexpr std::size_t WorkerStackSize = 100 * 1024;

// Runs `work` on a new thread with a stack of `size` bytes and waits for it;
// an exception it throws is thrown again here.
inline void RunOnSmallStack(const std::function<void()>& work, std::size_t size = WorkerStackSize)
{
    struct Job
    {
        const std::function<void()>& work;
        std::exception_ptr error;
    } job{work, nullptr};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, size);
    pthread_t thread;
    const int created = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            auto& running = *static_cast<Job*>(argument);
            try {
                running.work();
            } catch (...) {
                running.error = std::current_exception();
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attributes);
    if (created != 0)
        throw std::runtime_error("no thread");
    pthread_join(thread, nullptr);
    if (job.error)
        std::rethrow_exception(job.error);
}

} // namespace Oru::Testing
