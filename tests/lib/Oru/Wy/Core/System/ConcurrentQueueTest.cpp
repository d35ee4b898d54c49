// The concurrent queue's pops, ordered insert and clearing.
#include "Oru/Wy/Core/System/ConcurrentQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

using namespace Oru::Wy::Core;
using namespace std::chrono_literals;

// Checks a queue shared between threads: elements go in by a plain push or an ordered insert and
// come out by an immediate pop, which throws on empty, or by a timed one, which reports failure.
// The blocking cases run the consumer through std::async, pause so that it can begin waiting, then
// act on the queue from the test thread and read the outcome from the future. Clearing and waking
// are checked against such a waiting consumer too.
TEST(ConcurrentQueueTest, PopOnEmptyThrowsAndQueueStaysUsable)
{
    ConcurrentQueue<int> queue;
    try {
        queue.Pop();
        FAIL();
    } catch (const Exception::PreCondition& e) {
        EXPECT_STREQ("PreCondition !_queue.empty() Queue is empty", e.what());
    }
    queue.Push(4);
    EXPECT_EQ(4, queue.Pop());
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(ConcurrentQueueTest, FirstInFirstOut)
{
    ConcurrentQueue<std::unique_ptr<int>> queue;
    // A comparison that is never true puts each element at the end, so the insert acts as a push.
    // The unique_ptr elements also require that the queue moves them and never copies.
    queue.Insert(std::make_unique<int>(1), [](const auto&, const auto&) { return false; });
    queue.Insert(std::make_unique<int>(2), [](const auto&, const auto&) { return false; });
    EXPECT_EQ(2u, queue.Size());
    std::unique_ptr<int> item;
    ASSERT_TRUE(queue.TryPop(item, 0ms));
    EXPECT_EQ(1, *item);
    EXPECT_EQ(2, *queue.Pop());
}

TEST(ConcurrentQueueTest, TryPopZeroOnEmptyLeavesItem)
{
    ConcurrentQueue<int> queue;
    int item = 7;
    EXPECT_FALSE(queue.TryPop(item, 0ms));
    // A failed pop must leave the caller's variable as it was.
    EXPECT_EQ(7, item);
}

TEST(ConcurrentQueueTest, TryPopWakesOnPush)
{
    ConcurrentQueue<int> queue;
    // Covers both the unbounded and the finite wait; the push must end either one long before its
    // timeout.
    for (const auto timeout : {std::chrono::milliseconds::max(), std::chrono::milliseconds(60000)}) {
        auto consumer = std::async(std::launch::async, [&] {
            int item = 0;
            return queue.TryPop(item, timeout) ? item : -1;
        });
        std::this_thread::sleep_for(20ms);
        queue.Push(9);
        EXPECT_EQ(9, consumer.get());
    }
}

// Producers signal only a waiting consumer: an ordered insert must count as one.
TEST(ConcurrentQueueTest, TryPopWakesOnInsert)
{
    ConcurrentQueue<int> queue;
    std::promise<void> waiting;
    auto consumer = std::async(std::launch::async, [&] {
        waiting.set_value();
        int item = 0;
        return queue.TryPop(item, 60000ms) ? item : -1;
    });
    // The promise shows that the consumer thread runs; the pause after it gives that thread time
    // to enter the wait itself.
    waiting.get_future().wait();
    std::this_thread::sleep_for(20ms);
    queue.Insert(3, [](int, int) { return false; });
    ASSERT_EQ(std::future_status::ready, consumer.wait_for(10s));
    EXPECT_EQ(3, consumer.get());
}

TEST(ConcurrentQueueTest, TryPopTimesOutWhenNothingArrives)
{
    ConcurrentQueue<int> queue;
    int item = 0;
    EXPECT_FALSE(queue.TryPop(item, 30ms));
}

// Durations close to the largest must not overflow into a deadline in the past.
TEST(ConcurrentQueueTest, HugeTimeoutWaitsInsteadOfReturning)
{
    ConcurrentQueue<int> queue;
    auto consumer = std::async(std::launch::async, [&] {
        int item = 0;
        return queue.TryPop(item, std::chrono::milliseconds::max() - std::chrono::milliseconds(1));
    });
    EXPECT_EQ(std::future_status::timeout, consumer.wait_for(50ms));
    // The push ends the wait; without it, collecting the result would block for the huge timeout.
    queue.Push(1);
    EXPECT_TRUE(consumer.get());
}

TEST(ConcurrentQueueTest, InsertOrders)
{
    struct Item
    {
        int key;
        char tag;
    };
    // True places the new item before the queued one. Traced by tag: a, then ba, bac, bacd; e with
    // key 1 is not below b but is below a, giving beacd.
    const auto byKey = [](const Item& item, const Item& queued) { return item.key < queued.key; };
    ConcurrentQueue<Item> queue;
    for (const Item item : {Item{2, 'a'}, Item{1, 'b'}, Item{2, 'c'}, Item{3, 'd'}, Item{1, 'e'}})
        queue.Insert(Item(item), byKey);
    // A comparison that is always true puts f at the very front, whatever the keys are.
    queue.Insert(Item{0, 'f'}, [](const Item&, const Item&) { return true; });
    std::string order;
    while (!queue.IsEmpty())
        order += queue.Pop().tag;
    // Equal keys keep their order of arrival.
    EXPECT_EQ("fbeacd", order);
}

TEST(ConcurrentQueueTest, ClearEmptiesAndWaiterKeepsWaiting)
{
    ConcurrentQueue<std::shared_ptr<int>> queue;
    auto element = std::make_shared<int>(1);
    queue.Push(element);
    queue.Push(element);
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
    // Only the test's own pointer is left, so clearing released both queued copies.
    EXPECT_EQ(1, element.use_count());

    auto consumer = std::async(std::launch::async, [&] {
        std::shared_ptr<int> item;
        return queue.TryPop(item, 60000ms) ? *item : -1;
    });
    std::this_thread::sleep_for(20ms);
    // Clearing while a consumer waits must neither end its wait nor hand it an element; only the
    // later push does.
    queue.Clear();
    EXPECT_EQ(std::future_status::timeout, consumer.wait_for(30ms));
    queue.Push(std::make_shared<int>(5));
    EXPECT_EQ(5, consumer.get());
}

// A stop that Wake announces must end a long wait at once, and a stopped
// consumer takes no element even when one is queued.
TEST(ConcurrentQueueTest, WakeEndsAStoppedWait)
{
    ConcurrentQueue<int> queue;
    std::atomic<bool> stopped{false};
    const auto stop = [&] { return stopped.load(); };
    auto consumer = std::async(std::launch::async, [&] {
        int item = 0;
        return queue.TryPop(item, 60000ms, stop);
    });
    // A wake alone makes the consumer look at its stop condition again; as that is still false,
    // the wait goes on.
    queue.Wake();
    EXPECT_EQ(std::future_status::timeout, consumer.wait_for(30ms)) << "a wake without a stop ended the wait";
    stopped.store(true);
    queue.Wake();
    ASSERT_EQ(std::future_status::ready, consumer.wait_for(10s));
    EXPECT_FALSE(consumer.get());

    // With the stop set, the pop fails although 3 is queued, and the element stays for the pop
    // made after the stop is lifted.
    queue.Push(3);
    int item = 0;
    EXPECT_FALSE(queue.TryPop(item, 0ms, stop));
    EXPECT_EQ(1u, queue.Size());
    stopped.store(false);
    EXPECT_TRUE(queue.TryPop(item, 0ms, stop));
    EXPECT_EQ(3, item);
}
