// The Qt timer behind ITimer and its factory, on the test's event loop.
#include "Oru/Wy/Core/Threading/Timer.h"
#include "Oru/Wy/Core/Threading/TimerFactory.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Oru::Wy::Core;
using Oru::Testing::RunEventLoopFor;
using Oru::Testing::RunEventLoopUntil;
using namespace std::chrono_literals;

TEST(TimerTest, SingleShotElapsesOnceAndIsActiveUntilThen)
{
    Timer timer(true);
    int elapsed = 0;
    QObject::connect(&timer, &ITimer::elapsed, [&] { ++elapsed; });
    EXPECT_FALSE(timer.IsActive());
    timer.Start(10);
    EXPECT_TRUE(timer.IsActive());
    ASSERT_TRUE(RunEventLoopUntil([&] { return elapsed == 1; }));
    EXPECT_FALSE(timer.IsActive());
    RunEventLoopFor(50ms);
    EXPECT_EQ(1, elapsed);
}

TEST(TimerTest, RepeatingElapsesUntilStopped)
{
    Timer timer(false);
    int elapsed = 0;
    QObject::connect(&timer, &ITimer::elapsed, [&] { ++elapsed; });
    timer.Start(10);
    ASSERT_TRUE(RunEventLoopUntil([&] { return elapsed == 3; }));
    EXPECT_TRUE(timer.IsActive());
    timer.Stop();
    EXPECT_FALSE(timer.IsActive());
    RunEventLoopFor(50ms);
    EXPECT_EQ(3, elapsed);
}

// A second Start replaces the running interval instead of being ignored.
TEST(TimerTest, StartRestartsARunningTimer)
{
    Timer timer(true);
    int elapsed = 0;
    QObject::connect(&timer, &ITimer::elapsed, [&] { ++elapsed; });
    timer.Start(600000);
    timer.Start(10);
    EXPECT_TRUE(RunEventLoopUntil([&] { return elapsed == 1; }));
}

// The pending tasks release a timer from within its own signal: that must not
// touch freed memory (the sanitizer build catches it).
TEST(TimerTest, FactoryTimerMayBeReleasedFromItsOwnHandler)
{
    TimerFactory factory;
    std::shared_ptr<ITimer> timer = factory.Create(true);
    bool released = false;
    QObject::connect(timer.get(), &ITimer::elapsed, [&] {
        timer.reset();
        released = true;
    });
    timer->Start(1);
    ASSERT_TRUE(RunEventLoopUntil([&] { return released; }));
    RunEventLoopFor(20ms);
    EXPECT_EQ(nullptr, timer);
}

// The factory's flag must reach the timer: a single shot that repeats, or the reverse.
TEST(TimerTest, FactoryMakesSingleShotOrRepeatingTimersAsAsked)
{
    TimerFactory factory;
    for (const bool singleShot : {true, false}) {
        SCOPED_TRACE(singleShot);
        const std::shared_ptr<ITimer> timer = factory.Create(singleShot);
        ASSERT_NE(nullptr, dynamic_cast<Timer*>(timer.get()));
        int elapsed = 0;
        QObject::connect(timer.get(), &ITimer::elapsed, [&] { ++elapsed; });
        timer->Start(5);
        if (singleShot) {
            ASSERT_TRUE(RunEventLoopUntil([&] { return elapsed == 1; }));
            RunEventLoopFor(60ms);
            EXPECT_EQ(1, elapsed);
            EXPECT_FALSE(timer->IsActive());
        } else {
            EXPECT_TRUE(RunEventLoopUntil([&] { return elapsed == 3; }));
            EXPECT_TRUE(timer->IsActive());
        }
        timer->Stop();
    }
}
