// The signal relay: a handler's request runs the work on the relay thread, with the handled signals blocked there.
#include "Oru/Wy/Core/System/SignalRelay.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

namespace {

Oru::Wy::Core::SignalRelay relay;
Oru::Wy::Core::SignalRelay neverStarted;
std::atomic<int> lastSignal{0};
std::atomic<int> runs{0};
std::atomic<bool> blockedOnRelay{false};
std::atomic<bool> answered{false};
std::atomic<pthread_t> relayThread{};

void Work(int signal)
{
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    blockedOnRelay = sigismember(&mask, SIGUSR1) == 1;
    relayThread = pthread_self();
    lastSignal = signal;
    ++runs;
}

void Handler(int signal)
{
    answered = relay.Request(signal, 2500);
}

TEST(SignalRelayThreadsTest, AHandlersRequestRunsTheWorkOnTheRelayThreadAndIsAnswered)
{
    EXPECT_FALSE(neverStarted.IsStarted());
    EXPECT_FALSE(neverStarted.Request(SIGUSR1, 10));

    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    relay.Start(&Work, blocked);
    // A second start keeps the first thread and work.
    relay.Start(nullptr, blocked);
    ASSERT_TRUE(relay.IsStarted());

    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = &Handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, &previous);
    for (int request = 1; request <= 20; ++request) {
        answered = false;
        raise(SIGUSR1);
        EXPECT_TRUE(answered);
        EXPECT_EQ(runs, request);
    }
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_EQ(lastSignal, SIGUSR1);
    EXPECT_TRUE(blockedOnRelay);
    EXPECT_FALSE(pthread_equal(relayThread.load(), pthread_self()));
    // Outside a handler the request is answered the same way.
    EXPECT_TRUE(relay.Request(SIGTERM, 2500));
    EXPECT_EQ(lastSignal, SIGTERM);
}

} // namespace
