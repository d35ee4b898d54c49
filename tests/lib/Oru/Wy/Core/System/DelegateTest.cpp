// Delegates call their callables in order of addition.
#include "Oru/Wy/Core/System/Delegate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

using namespace Oru::Wy::Core;

namespace {
// Checks that a delegate runs its callables in the order they were added, whether lambdas or bound
// member functions, and that combining or copying yields a separate list. Callables leave their
// trace in a string or counter that the test then compares. The last cases add callables while an
// invocation is running, first from within a callable and then from another thread.
struct Recorder
{
    std::string calls;
    void Append(char c) { calls += c; }
};
} // namespace

TEST(DelegateTest, CallsInOrderOfAddition)
{
    Recorder recorder;
    Delegate<void(char)> delegate;
    delegate += [&](char c) { recorder.calls += std::string("A") + c; };
    delegate += std::bind(&Recorder::Append, &recorder, std::placeholders::_1);
    delegate += [&](char) { recorder.calls += 'C'; };
    delegate('x');
    EXPECT_EQ("AxxC", recorder.calls);
}

TEST(DelegateTest, CombineKeepsBothOperands)
{
    std::string calls;
    Delegate<void(int&)> first, second;
    first += [&](int& n) { calls += "1"; ++n; };
    second += [&](int& n) { calls += "2"; ++n; };
    second += [&](int& n) { calls += "3"; ++n; };

    const auto combined = Delegate<void(int&)>::Combine(first, second);
    int count = 0;
    combined(count);
    EXPECT_EQ("123", calls);
    // The callables take the counter by reference, so all three increments reach the caller's
    // variable.
    EXPECT_EQ(3, count);

    calls.clear();
    // Running the operands again shows that combining left their own lists as they were: 1 from
    // the first, 2 and 3 from the second.
    first(count);
    second(count);
    EXPECT_EQ("123", calls);
}

TEST(DelegateTest, EmptyDelegateDoesNothingAndCopiesAreIndependent)
{
    Delegate<int(int)> empty;
    empty(1);
    int calls = 0;
    Delegate<int(int)> original;
    original += [&](int n) { calls += n; return n; };
    Delegate<int(int)> copy = original;
    copy += [&](int n) { calls += 10 * n; return n; };
    original(1);
    EXPECT_EQ(1, calls);
    copy(1);
    // The copy runs both callables, adding 1 and 10 to the earlier 1; the original had run only
    // its own.
    EXPECT_EQ(12, calls);
}

// A callable that adds another one must not invalidate the running invocation.
TEST(DelegateTest, CallableAddedDuringAnInvocationRunsFromTheNextOne)
{
    std::string calls;
    Delegate<void()> delegate;
    delegate += [&] {
        calls += 'A';
        // Each run of the first callable adds one more B. The second invocation therefore runs A
        // and the B added during the first, while the B it adds itself waits.
        delegate += [&] { calls += 'B'; };
    };
    delegate();
    EXPECT_EQ("A", calls);
    delegate();
    EXPECT_EQ("AAB", calls);
}

// Adding on one thread while another invokes: every invocation sees a whole list.
TEST(DelegateTest, AddingWhileAnotherThreadInvokes)
{
    Delegate<void(std::atomic<int>&)> delegate;
    std::atomic<bool> done{false};
    std::atomic<int> calls{0};
    std::thread invoker([&] {
        while (!done.load())
            delegate(calls);
    });
    for (int i = 0; i < 200; ++i)
        delegate += [](std::atomic<int>& n) { ++n; };
    done.store(true);
    invoker.join();
    // How many calls the invoker made depends on timing, so the count restarts once that thread
    // has ended; one invocation must then reach all 200 callables.
    calls.store(0);
    delegate(calls);
    EXPECT_EQ(200, calls.load());
}
