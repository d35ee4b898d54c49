// The mutex wrappers: exclusion, the temporary release, the try-lock and the condition-variable waits.
#include "Oru/Wy/Core/System/Mutex.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace Oru::Wy::Core;
using namespace std::chrono_literals;

namespace {

// Whether another thread gets the mutex at once; that thread lets go of it again.
bool FreeForOtherThread(Mutex& mutex)
{
    return std::async(std::launch::async, [&mutex] {
               if (!mutex.TryLock())
                   return false;
               mutex.Unlock();
               return true;
           })
        .get();
}

// A counter and a flag under one mutex, with the condition variable that announces the flag.
struct Guarded
{
    Mutex mutex;
    std::condition_variable changed;
    int count ORU_GUARDED_BY(mutex) = 0;
    bool ready ORU_GUARDED_BY(mutex) = false;

    void SetReady() ORU_EXCLUDES(mutex)
    {
        {
            MutexLock lock(mutex);
            ready = true;
        }
        changed.notify_all();
    }
};

} // namespace

// Catches a lock that does not take the mutex, or does not let go of it at its end.
TEST(MutexTest, ScopedLockHoldsTheMutexForItsScope)
{
    Mutex mutex;
    {
        MutexLock lock(mutex);
        EXPECT_FALSE(FreeForOtherThread(mutex));
    }
    EXPECT_TRUE(FreeForOtherThread(mutex));
}

// Catches a temporary release that keeps the mutex, a relock that misses it, and
// a destructor that unlocks a lock already released.
TEST(MutexTest, UnlockReleasesUntilLockTakesItAgain)
{
    Mutex mutex;
    {
        MutexLock lock(mutex);
        lock.Unlock();
        EXPECT_TRUE(FreeForOtherThread(mutex));
        lock.Lock();
        EXPECT_FALSE(FreeForOtherThread(mutex));
        lock.Unlock();
    }
    EXPECT_TRUE(FreeForOtherThread(mutex));
    MutexLock again(mutex);
    EXPECT_FALSE(FreeForOtherThread(mutex));
}

TEST(MutexTest, TryLockFailsWhileAnotherThreadHoldsIt)
{
    Mutex mutex;
    if (!mutex.TryLock())
        FAIL() << "a free mutex was refused";
    EXPECT_FALSE(FreeForOtherThread(mutex));
    mutex.Unlock();
    EXPECT_TRUE(FreeForOtherThread(mutex));
}

// The lower-case operations serve the standard library's locks.
TEST(MutexTest, StandardLocksUseTheLowerCaseOperations)
{
    Mutex mutex;
    std::unique_lock<Mutex> lock(mutex, std::try_to_lock);
    ASSERT_TRUE(lock.owns_lock());
    EXPECT_FALSE(FreeForOtherThread(mutex));
    lock.unlock();
    EXPECT_TRUE(FreeForOtherThread(mutex));
    {
        const std::lock_guard<Mutex> guard(mutex);
        EXPECT_FALSE(FreeForOtherThread(mutex));
    }
    EXPECT_TRUE(FreeForOtherThread(mutex));
}

// Catches lost updates when the lock does not exclude the other threads.
TEST(MutexTest, LockedIncrementsFromSeveralThreadsAllCount)
{
    constexpr int Threads = 4;
    constexpr int Increments = 20000;
    Guarded guarded;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&guarded] {
            for (int i = 0; i < Increments; ++i) {
                MutexLock lock(guarded.mutex);
                ++guarded.count;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    MutexLock lock(guarded.mutex);
    EXPECT_EQ(guarded.count, Threads * Increments);
}

// Catches a wait that returns before the predicate holds, or without the mutex.
TEST(MutexTest, WaitReturnsHoldingTheMutexOnceAnotherThreadSetsThePredicate)
{
    Guarded guarded;
    auto waiter = std::async(std::launch::async, [&guarded] {
        MutexLock lock(guarded.mutex);
        lock.Wait(guarded.changed, [&guarded]() ORU_REQUIRES(guarded.mutex) { return guarded.ready; });
        const bool held = !FreeForOtherThread(guarded.mutex);
        ++guarded.count;
        return held;
    });
    EXPECT_EQ(waiter.wait_for(20ms), std::future_status::timeout);
    guarded.SetReady();
    EXPECT_TRUE(waiter.get());
    MutexLock lock(guarded.mutex);
    EXPECT_EQ(guarded.count, 1);
}

TEST(MutexTest, WaitUntilGivesThePredicateAtTheDeadline)
{
    Guarded guarded;
    {
        MutexLock lock(guarded.mutex);
        EXPECT_FALSE(lock.WaitUntil(guarded.changed, std::chrono::steady_clock::now() + 10ms,
                                    [&guarded]() ORU_REQUIRES(guarded.mutex) { return guarded.ready; }));
    }
    auto waiter = std::async(std::launch::async, [&guarded] {
        MutexLock lock(guarded.mutex);
        return lock.WaitUntil(guarded.changed, std::chrono::steady_clock::now() + 60s,
                              [&guarded]() ORU_REQUIRES(guarded.mutex) { return guarded.ready; });
    });
    guarded.SetReady();
    EXPECT_TRUE(waiter.get());
}

// The underlying lock serves a condition variable directly.
TEST(MutexTest, NativeLockWaitsOnAConditionVariable)
{
    Guarded guarded;
    auto waiter = std::async(std::launch::async, [&guarded] {
        MutexLock lock(guarded.mutex);
        guarded.changed.wait(lock.Native(), [&guarded]() ORU_REQUIRES(guarded.mutex) { return guarded.ready; });
        return lock.Native().owns_lock();
    });
    guarded.SetReady();
    EXPECT_TRUE(waiter.get());
}
