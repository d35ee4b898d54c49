// The asynchronous for-each loop and its registry of running loops.
#include "Oru/Quellan/Domain/AsyncForLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Oru::Quellan::Domain::AsyncFor;
using Oru::Quellan::Domain::AsyncForLoop;
using Oru::Quellan::Domain::IAsyncForLoop;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Loop = AsyncForLoop<std::string>;

// What one loop did, in order: "item i", "done <results>", "terminated".
struct Trace
{
    std::vector<std::string> events;
    // The item callbacks not yet called, for items that report later.
    std::deque<std::function<void(const std::string&)>> pending;
};

std::shared_ptr<Loop> MakeLoop(int count, Trace& trace, bool immediate)
{
    auto loop = std::make_shared<Loop>(
        count,
        [&trace, immediate](int index, std::function<void(const std::string&)> done) {
            trace.events.push_back("item " + std::to_string(index));
            if (immediate)
                done("r" + std::to_string(index));
            else
                trace.pending.push_back(std::move(done));
        },
        [&trace](const std::vector<std::string>& results) {
            std::string text = "done";
            for (const auto& result : results)
                text += " " + result;
            trace.events.push_back(text);
        });
    QObject::connect(loop.get(), &IAsyncForLoop::Terminated, [&trace, raw = loop.get()](IAsyncForLoop& sender) {
        trace.events.push_back(&sender == raw ? "terminated" : "terminated by another");
    });
    return loop;
}

// Catches items run out of order or in parallel, results lost or reordered, completion
// after Terminated, or a loop left in the registry.
TEST(AsyncForLoopTest, RunsItemsInOrderAndCompletesOnce)
{
    struct Case
    {
        int count;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {0, {"done", "terminated"}},
        {1, {"item 0", "done r0", "terminated"}},
        {3, {"item 0", "item 1", "item 2", "done r0 r1 r2", "terminated"}},
    };
    for (const auto& c : cases) {
        Trace trace;
        std::weak_ptr<Loop> watched;
        {
            auto loop = MakeLoop(c.count, trace, true);
            watched = loop;
            AsyncFor::Start(loop);
        }
        EXPECT_EQ(c.events, trace.events) << c.count;
        EXPECT_THAT(AsyncFor::Running(), IsEmpty());
        EXPECT_TRUE(watched.expired()) << c.count;
    }
}

// Catches a next item started before the previous one reported, or a loop that nobody
// holds dropped before its end, or kept after it.
TEST(AsyncForLoopTest, LaterReportsKeepTheLoopRegisteredUntilItsEnd)
{
    Trace trace;
    std::weak_ptr<Loop> watched;
    {
        auto loop = MakeLoop(2, trace, false);
        watched = loop;
        AsyncFor::Start(loop);
    }
    EXPECT_THAT(trace.events, ElementsAre("item 0"));
    ASSERT_FALSE(watched.expired());
    EXPECT_EQ(1, AsyncFor::Running().size());
    trace.pending.at(0)("a");
    EXPECT_THAT(trace.events, ElementsAre("item 0", "item 1"));
    EXPECT_FALSE(watched.expired());
    trace.pending.at(1)("b");
    EXPECT_THAT(trace.events, ElementsAre("item 0", "item 1", "done a b", "terminated"));
    EXPECT_TRUE(watched.expired());
    EXPECT_THAT(AsyncFor::Running(), IsEmpty());
}

// Catches one loop's end removing another loop's entry.
TEST(AsyncForLoopTest, LoopsEndIndependently)
{
    Trace first;
    Trace second;
    AsyncFor::Start(MakeLoop(1, first, false));
    AsyncFor::Start(MakeLoop(1, second, false));
    ASSERT_EQ(2, AsyncFor::Running().size());
    IAsyncForLoop* const remaining = AsyncFor::Running().at(1).get();
    first.pending.at(0)("x");
    ASSERT_EQ(1, AsyncFor::Running().size());
    EXPECT_EQ(remaining, AsyncFor::Running().at(0).get());
    EXPECT_THAT(first.events, ElementsAre("item 0", "done x", "terminated"));
    EXPECT_THAT(second.events, ElementsAre("item 0"));
    second.pending.at(0)("y");
    EXPECT_THAT(second.events, ElementsAre("item 0", "done y", "terminated"));
    EXPECT_THAT(AsyncFor::Running(), IsEmpty());
}

} // namespace
