// The thread that stops the program for the crash-signal handler, and the handler's side of that hand-over.
#pragma once

#include <signal.h>

namespace Oru::DevireController::Sample {

// A signal handler must not lock or allocate, so it stops nothing itself: it
// hands the stop to the foundation library's signal relay (Oru::Wy::Core::SignalRelay)
// and waits a bounded time for the relay thread to answer once the stop function
// has run. The thread is started once per process and never ends. It blocks every
// signal that the crash handler handles, so that the handler never runs on it.
class SignalStopper
{
public:
    // A little more than one wait of a waiter thread (2000 ms), which Stop may have to see out.
    static constexpr int DefaultWaitMilliseconds = 2500;

    // Starts the thread on the first call; it runs `stop` for every request.
    // Later calls keep the first function.
    // Threads: main.
    static void Start(void (*stop)());

    // Async-signal-safe. Hands one stop to the thread and waits for it at most
    // `milliseconds`: true when it ran, false on a time-out or when the thread
    // was never started.
    // Threads: any, inside a signal handler.
    static bool Request(int milliseconds = DefaultWaitMilliseconds);

    // Blocks on the calling thread the signals that end or suspend the program
    // from outside (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGALRM, SIGTTIN,
    // SIGTTOU, SIGPWR), so that they reach a thread that can wait for the stopper;
    // the mask before the call goes to `previous` when given.
    // Threads: any.
    static void BlockStopSignals(sigset_t* previous = nullptr);
};

} // namespace Oru::DevireController::Sample
