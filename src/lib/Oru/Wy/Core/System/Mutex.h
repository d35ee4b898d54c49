// A mutex and its scoped lock that clang's thread-safety analysis can see.
#pragma once

#include "Oru/Wy/Core/System/ThreadSafety.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Oru::Wy::Core {

class ORU_CAPABILITY("mutex") Mutex
{
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() ORU_ACQUIRE() { _mutex.lock(); }
    void Unlock() ORU_RELEASE() { _mutex.unlock(); }
    bool TryLock() ORU_TRY_ACQUIRE(true) { return _mutex.try_lock(); }

    void lock() ORU_ACQUIRE() { _mutex.lock(); }
    void unlock() ORU_RELEASE() { _mutex.unlock(); }
    bool try_lock() ORU_TRY_ACQUIRE(true) { return _mutex.try_lock(); }

    std::mutex& Native() { return _mutex; }

private:
    std::mutex _mutex;
};

class ORU_SCOPED_CAPABILITY MutexLock
{
public:
    explicit MutexLock(Mutex& mutex) ORU_ACQUIRE(mutex) : _lock(mutex.Native()) {}
    ~MutexLock() ORU_RELEASE() {}
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    void Lock() ORU_ACQUIRE() { _lock.lock(); }
    void Unlock() ORU_RELEASE() { _lock.unlock(); }

    std::unique_lock<std::mutex>& Native() { return _lock; }

    template <class Predicate>
    void Wait(std::condition_variable& condition, Predicate predicate)
    {
        condition.wait(_lock, std::move(predicate));
    }

    template <class Clock, class Duration, class Predicate>
    bool WaitUntil(std::condition_variable& condition, const std::chrono::time_point<Clock, Duration>& deadline,
                   Predicate predicate)
    {
        return condition.wait_until(_lock, deadline, std::move(predicate));
    }

private:
    std::unique_lock<std::mutex> _lock;
};

} // namespace Oru::Wy::Core
