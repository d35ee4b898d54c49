// The sample framework's use of the foundation library's signal relay: the stop function and the blocked signals.
#include "SignalStopper.h"

#include "Oru/Wy/Core/System/SignalRelay.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>

namespace Oru::DevireController::Sample {

namespace {

// Static storage: its members need no destruction, so a signal during exit still finds it.
Oru::Wy::Core::SignalRelay relay;
std::atomic<void (*)()> stopFunction{nullptr};

const int StopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGALRM, SIGTTIN, SIGTTOU, SIGPWR};
// Every signal of the crash handler.
const int HandledSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGABRT, SIGBUS,  SIGFPE,  SIGSEGV,
                              SIGPIPE, SIGALRM, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU, SIGPWR,  SIGSYS};

void RunStop(int)
{
    if (void (*stop)() = stopFunction.load())
        stop();
}

} // namespace

void SignalStopper::Start(void (*stop)())
{
    void (*none)() = nullptr;
    stopFunction.compare_exchange_strong(none, stop);
    sigset_t handled;
    sigemptyset(&handled);
    for (const int sig : HandledSignals)
        sigaddset(&handled, sig);
    relay.Start(&RunStop, handled);
}

bool SignalStopper::Request(int milliseconds)
{
    return relay.Request(0, milliseconds);
}

void SignalStopper::BlockStopSignals(sigset_t* previous)
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int sig : StopSignals)
        sigaddset(&signals, sig);
    pthread_sigmask(SIG_BLOCK, &signals, previous);
}

} // namespace Oru::DevireController::Sample
