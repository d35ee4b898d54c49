// The queue in which a pushed command aborts the ones still running.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Threading/AbortableCommandQueue.h"
#include "Oru/Wy/Core/Threading/IAbortableCommand.h"

#include "support/FakeAsync.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Oru::Wy::Core;

namespace {

// Writes each call into a journal that the test shares between commands.
class FakeCommand : public IAbortableCommand
{
public:
    FakeCommand(std::string name, std::vector<std::string>& journal) : _name(std::move(name)), _journal(journal) {}

    void Execute() override
    {
        _journal.push_back(_name + ".Execute");
        if (throwOnExecute)
            throw std::runtime_error("execute failed");
    }
    void Abort() override
    {
        _journal.push_back(_name + ".Abort");
        if (throwOnAbort)
            throw std::runtime_error("abort failed");
        if (endOnAbort)
            End();
    }
    // Nothing is touched after the signal: the queue may release the last reference.
    void End() { emit Event.Emitted(this, true); }

    bool throwOnExecute = false;
    bool throwOnAbort = false;
    bool endOnAbort = false;

private:
    std::string _name;
    std::vector<std::string>& _journal;
};

class AbortableCommandQueueTest : public testing::Test
{
protected:
    std::shared_ptr<FakeCommand> Make(const std::string& name)
    {
        return std::make_shared<FakeCommand>(name, journal);
    }

    std::vector<std::string> journal;
    AbortableCommandQueue queue;
};

using Journal = std::vector<std::string>;

} // namespace

TEST_F(AbortableCommandQueueTest, PushOntoAnEmptyQueueAbortsNothingAndExecutesAtOnce)
{
    queue.Push(Make("A"));
    EXPECT_EQ(Journal{"A.Execute"}, journal);
    EXPECT_EQ(1u, queue.Count());
}

// A is aborted once, before B runs; an aborted command is counted until it ends.
TEST_F(AbortableCommandQueueTest, PushAbortsTheRunningCommandThenExecutesTheNewOne)
{
    auto a = Make("A");
    auto b = Make("B");
    queue.Push(a);
    queue.Push(b);
    EXPECT_EQ((Journal{"A.Execute", "A.Abort", "B.Execute"}), journal);
    EXPECT_EQ(2u, queue.Count());

    a->End();
    EXPECT_EQ(1u, queue.Count());
    b->End();
    EXPECT_EQ(0u, queue.Count());
}

// Every command still held is aborted at each push, in order of pushing, an
// already aborted one again.
TEST_F(AbortableCommandQueueTest, PushAbortsEveryHeldCommandInPushOrder)
{
    queue.Push(Make("A"));
    queue.Push(Make("B"));
    journal.clear();
    queue.Push(Make("C"));
    EXPECT_EQ((Journal{"A.Abort", "B.Abort", "C.Execute"}), journal);
    EXPECT_EQ(3u, queue.Count());
}

// The queue is the last owner of an ended command and lets it go.
TEST_F(AbortableCommandQueueTest, EndedCommandIsReleased)
{
    auto a = Make("A");
    const std::weak_ptr<FakeCommand> weak = a;
    queue.Push(a);
    FakeCommand* raw = a.get();
    a.reset();
    raw->End();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(0u, queue.Count());
}

namespace {
class OtherOperation : public Oru::Testing::FakeAsync
{
};
} // namespace

// Senders that are not held: another command, an operation that is no
// abortable command, and null.
TEST_F(AbortableCommandQueueTest, SenderThatIsNotHeldChangesNothing)
{
    queue.Push(Make("A"));
    const auto stranger = Make("S");
    const OtherOperation other;
    for (const IAsync* sender : {static_cast<const IAsync*>(stranger.get()), static_cast<const IAsync*>(&other),
                                 static_cast<const IAsync*>(nullptr)}) {
        queue.OnCommandTerminated(sender);
        EXPECT_EQ(1u, queue.Count());
    }
}

// The same command pushed twice is held twice and goes with its one end.
TEST_F(AbortableCommandQueueTest, CommandPushedTwiceGoesWithItsOneEnd)
{
    auto a = Make("A");
    queue.Push(a);
    queue.Push(a);
    EXPECT_EQ(2u, queue.Count());
    a->End();
    EXPECT_EQ(0u, queue.Count());
}

// A throw from Abort leaves the new command neither connected nor held.
TEST_F(AbortableCommandQueueTest, ThrowingAbortLeavesTheNewCommandOut)
{
    auto a = Make("A");
    a->throwOnAbort = true;
    auto b = Make("B");
    queue.Push(a);
    EXPECT_THROW(queue.Push(b), std::runtime_error);
    EXPECT_EQ((Journal{"A.Execute", "A.Abort"}), journal);
    EXPECT_EQ(1u, queue.Count());
    b->End();
    EXPECT_EQ(1u, queue.Count());
}

// A throw from Execute leaves the new command connected and held.
TEST_F(AbortableCommandQueueTest, ThrowingExecuteLeavesTheNewCommandHeld)
{
    auto a = Make("A");
    a->throwOnExecute = true;
    EXPECT_THROW(queue.Push(a), std::runtime_error);
    EXPECT_EQ(1u, queue.Count());
    a->End();
    EXPECT_EQ(0u, queue.Count());
}

// A command that ends within its Abort must not break the walk over the others
// (the sanitizer build catches a walk over a changed list).
TEST_F(AbortableCommandQueueTest, CommandEndingInsideItsAbortLeavesTheQueueWhole)
{
    auto a = Make("A");
    auto b = Make("B");
    const std::weak_ptr<FakeCommand> weakA = a;
    queue.Push(a);
    queue.Push(b);
    a->endOnAbort = true;
    a.reset();
    b.reset();
    journal.clear();
    queue.Push(Make("C"));
    EXPECT_EQ((Journal{"A.Abort", "B.Abort", "C.Execute"}), journal);
    EXPECT_EQ(2u, queue.Count());
    EXPECT_TRUE(weakA.expired());
}

TEST_F(AbortableCommandQueueTest, NullCommandIsRefusedBeforeAnythingIsAborted)
{
    queue.Push(Make("A"));
    journal.clear();
    try {
        queue.Push(nullptr);
        FAIL() << "no exception";
    } catch (const Exception::PreCondition& e) {
        EXPECT_STREQ("PreCondition command", e.what());
    }
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(1u, queue.Count());
}

TEST(AbortableCommandQueueLifetimeTest, DestroyedQueueReleasesWithoutAborting)
{
    std::vector<std::string> journal;
    auto a = std::make_shared<FakeCommand>("A", journal);
    const std::weak_ptr<FakeCommand> weak = a;
    {
        AbortableCommandQueue queue;
        queue.Push(a);
        a.reset();
    }
    EXPECT_EQ(Journal{"A.Execute"}, journal);
    EXPECT_TRUE(weak.expired());
}
