// The mutex and its scoped lock as clang's thread-safety analysis sees them: thin wrappers of std::mutex.
#pragma once

#include "Oru/Wy/Core/System/ThreadSafety.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace Oru::Wy::Core {

// A std::mutex that data can be ORU_GUARDED_BY. The lower-case operations
// make it BasicLockable and Lockable for the standard library's algorithms.
class ORU_CAPABILITY("mutex") Mutex
{
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() ORU_ACQUIRE() { _mutex.lock(); }
    void Unlock() ORU_RELEASE() { _mutex.unlock(); }
    // True when the mutex was free and is now held.
    bool TryLock() ORU_TRY_ACQUIRE(true) { return _mutex.try_lock(); }

    void lock() ORU_ACQUIRE() { _mutex.lock(); }
    void unlock() ORU_RELEASE() { _mutex.unlock(); }
    bool try_lock() ORU_TRY_ACQUIRE(true) { return _mutex.try_lock(); }

    // The wrapped mutex, for a std::unique_lock that a condition variable waits on.
    std::mutex& Native() { return _mutex; }

private:
    std::mutex _mutex;
};

// Holds a Mutex from construction to destruction, like std::unique_lock. A
// condition variable waits through Wait and WaitUntil, or on Native(); a
// predicate that reads guarded data says so with ORU_REQUIRES(mutex) after its
// parameter list, since the analysis checks a lambda as a function of its own.
class ORU_SCOPED_CAPABILITY MutexLock
{
public:
    explicit MutexLock(Mutex& mutex) ORU_ACQUIRE(mutex) : _lock(mutex.Native()) {}
    ~MutexLock() ORU_RELEASE() {}

    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // Lets go of the mutex for a while, for instance around a callback, and takes it again.
    void Unlock() ORU_RELEASE() { _lock.unlock(); }
    void Lock() ORU_ACQUIRE() { _lock.lock(); }

    std::unique_lock<std::mutex>& Native() { return _lock; }

    // Waits until `predicate` is true; the mutex is held whenever it is called.
    template <class Predicate>
    void Wait(std::condition_variable& condition, Predicate predicate)
    {
        condition.wait(_lock, std::move(predicate));
    }

    // The same until `deadline`: false when it passed with `predicate` still false.
    template <class Predicate>
    bool WaitUntil(std::condition_variable& condition, std::chrono::steady_clock::time_point deadline,
                   Predicate predicate)
    {
        return condition.wait_until(_lock, deadline, std::move(predicate));
    }

private:
    std::unique_lock<std::mutex> _lock;
};

} // namespace Oru::Wy::Core
