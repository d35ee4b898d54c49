// A thread that does a signal handler's work outside signal context, and the handler's side of that hand-over.
#pragma once

#include <signal.h>

#include <atomic>
#include <mutex>

namespace Oru::Wy::Core {

// A signal handler must not lock or allocate, so it does no work itself: it
// writes the signal number into a pipe and waits a bounded time for the relay
// thread to answer once the work for that signal has run. The thread is
// started once and never ends, and its pipes are never closed, so that a
// signal arriving at any moment finds them. The thread blocks the signals
// given at the start, so that their handler never runs on it. Keep one relay
// per purpose in static storage: every member is trivially destructible.
class SignalRelay
{
public:
    using Work = void (*)(int signal);

    // Starts the thread on the first call; it runs `work` with the signal number of
    // every request, with `blocked` blocked. Later calls change nothing.
    // Threads: main.
    void Start(Work work, const sigset_t& blocked);

    // Async-signal-safe. Hands `signal` to the thread and waits for its work at most
    // `milliseconds`: true when it ran, false on a time-out or when the thread was
    // never started.
    // Threads: any, inside a signal handler.
    bool Request(int signal, int milliseconds);

    // Whether Start made the thread.
    // Threads: any.
    bool IsStarted() const;

private:
    void Loop();

    // Written once, before the thread starts; atomics, since a handler may read
    // them on any thread at any time (lock-free, so safe inside a handler).
    std::atomic<int> _requestRead{-1};
    std::atomic<int> _requestWrite{-1};
    std::atomic<int> _replyRead{-1};
    std::atomic<int> _replyWrite{-1};
    std::atomic<Work> _work{nullptr};
    // The number of the latest request; an answer carries the number it answers,
    // so that the late answer to a request that timed out is not taken for the next.
    std::atomic<unsigned char> _sequence{0};
    std::once_flag _started;
};

} // namespace Oru::Wy::Core
