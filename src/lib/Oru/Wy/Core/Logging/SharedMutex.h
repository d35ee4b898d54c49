// A reader/writer mutex and its shared and exclusive scoped locks as clang's thread-safety analysis sees them.
#pragma once

#include "Oru/Wy/Core/System/ThreadSafety.h"

#include <shared_mutex>

namespace Oru::Wy::Core {

// A std::shared_mutex that data can be ORU_GUARDED_BY: readers share it,
// writers hold it alone.
class ORU_CAPABILITY("shared mutex") SharedMutex
{
public:
    SharedMutex() = default;
    SharedMutex(const SharedMutex&) = delete;
    SharedMutex& operator=(const SharedMutex&) = delete;

    void Lock() ORU_ACQUIRE() { _mutex.lock(); }
    void Unlock() ORU_RELEASE() { _mutex.unlock(); }
    void LockShared() ORU_ACQUIRE_SHARED() { _mutex.lock_shared(); }
    void UnlockShared() ORU_RELEASE_SHARED() { _mutex.unlock_shared(); }

private:
    std::shared_mutex _mutex;
};

// Holds a SharedMutex shared for its scope: guarded data may be read, not written.
class ORU_SCOPED_CAPABILITY SharedLock
{
public:
    explicit SharedLock(SharedMutex& mutex) ORU_ACQUIRE_SHARED(mutex) : _mutex(mutex) { _mutex.LockShared(); }
    ~SharedLock() ORU_RELEASE_GENERIC() { _mutex.UnlockShared(); }

    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

private:
    SharedMutex& _mutex;
};

// Holds a SharedMutex exclusively for its scope.
class ORU_SCOPED_CAPABILITY ExclusiveLock
{
public:
    explicit ExclusiveLock(SharedMutex& mutex) ORU_ACQUIRE(mutex) : _mutex(mutex) { _mutex.Lock(); }
    ~ExclusiveLock() ORU_RELEASE() { _mutex.Unlock(); }

    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
    SharedMutex& _mutex;
};

} // namespace Oru::Wy::Core
