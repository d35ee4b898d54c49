// The auto-reset event's signal and waits.
#include "Oru/Wy/Core/System/AutoResetEvent.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace Oru::Wy::Core;
using namespace std::chrono_literals;

// Checks that the event holds at most one pending signal, which a successful wait uses up and a
// reset discards. Waits of 0ms or 1ms probe for a leftover signal without blocking the test for
// long.
TEST(AutoResetEventTest, SignalIsABooleanNotACount)
{
    AutoResetEvent event;
    event.Set();
    event.Set();
    EXPECT_TRUE(event.WaitOne());
    EXPECT_FALSE(event.WaitOne(0ms));
}

TEST(AutoResetEventTest, ResetClearsTheSignal)
{
    AutoResetEvent event;
    event.Set();
    event.Reset();
    EXPECT_FALSE(event.WaitOne(0ms));
}

TEST(AutoResetEventTest, TimedWaitConsumesASetSignal)
{
    AutoResetEvent event;
    event.Set();
    EXPECT_TRUE(event.WaitOne(10s));
    EXPECT_FALSE(event.WaitOne(1ms));
}

TEST(AutoResetEventTest, WaiterWakesOnSetFromAnotherThread)
{
    AutoResetEvent event;
    auto waiter = std::async(std::launch::async, [&] { return event.WaitOne(); });
    // The largest duration must work as a very long wait; simply added to the current time, it
    // could overflow into a deadline already past.
    auto timed = std::async(std::launch::async, [&] { return event.WaitOne(std::chrono::milliseconds::max()); });
    std::this_thread::sleep_for(20ms);
    event.Set();
    // Only one waiter consumes each signal.
    const bool firstDone = waiter.wait_for(5s) == std::future_status::ready ||
                           timed.wait_for(5s) == std::future_status::ready;
    EXPECT_TRUE(firstDone);
    // The first signal released one waiter, so the other needs its own before both results can be
    // collected.
    event.Set();
    EXPECT_TRUE(waiter.get());
    EXPECT_TRUE(timed.get());
}
