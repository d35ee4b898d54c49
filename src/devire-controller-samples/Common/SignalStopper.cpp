// The stopper thread and its two pipes: requests from the signal handler, answers after each stop.
#include "SignalStopper.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <thread>

namespace Oru::DevireController::Sample {

namespace {

// Written once, before the thread starts; atomics, since a handler may read
// them on any thread at any time (lock-free, so safe inside a handler).
std::atomic<int> requestRead{-1};
std::atomic<int> requestWrite{-1};
std::atomic<int> replyRead{-1};
std::atomic<int> replyWrite{-1};
std::atomic<void (*)()> stopFunction{nullptr};
// The number of the latest request; an answer carries the number it answers,
// so that the late answer to a request that timed out is not taken for the next.
std::atomic<unsigned char> sequence{0};
std::once_flag started;

const int StopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGALRM, SIGTTIN, SIGTTOU, SIGPWR};
// Every signal of the crash handler.
const int HandledSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGABRT, SIGBUS,  SIGFPE,  SIGSEGV,
                              SIGPIPE, SIGALRM, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU, SIGPWR,  SIGSYS};

void Loop()
{
    for (;;) {
        unsigned char number = 0;
        const ssize_t got = read(requestRead.load(), &number, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1)
            return;
        if (void (*stop)() = stopFunction.load())
            stop();
        while (write(replyWrite.load(), &number, 1) < 0 && errno == EINTR) {
        }
    }
}

long long NowMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

void SignalStopper::Start(void (*stop)())
{
    std::call_once(started, [stop] {
        int request[2];
        int reply[2];
        if (pipe2(request, O_CLOEXEC) != 0)
            return;
        // The handler drains answers without blocking.
        if (pipe2(reply, O_CLOEXEC | O_NONBLOCK) != 0) {
            close(request[0]);
            close(request[1]);
            return;
        }
        stopFunction.store(stop);
        requestRead.store(request[0]);
        replyWrite.store(reply[1]);
        replyRead.store(reply[0]);

        // The thread inherits this mask from its first instruction on.
        sigset_t handled;
        sigset_t previous;
        sigemptyset(&handled);
        for (const int sig : HandledSignals)
            sigaddset(&handled, sig);
        pthread_sigmask(SIG_BLOCK, &handled, &previous);
        std::thread(&Loop).detach();
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        // Published last: a request before this point finds no stopper.
        requestWrite.store(request[1]);
    });
}

bool SignalStopper::Request(int milliseconds)
{
    const int request = requestWrite.load();
    const int reply = replyRead.load();
    if (request < 0 || reply < 0)
        return false;
    const unsigned char number = static_cast<unsigned char>(sequence.fetch_add(1) + 1);
    const long long deadline = NowMilliseconds() + milliseconds;
    ssize_t written = 0;
    while ((written = write(request, &number, 1)) < 0 && errno == EINTR) {
    }
    if (written != 1)
        return false;
    for (;;) {
        const long long left = deadline - NowMilliseconds();
        if (left <= 0)
            return false;
        pollfd ready{reply, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return false;
        unsigned char answer = 0;
        while (read(reply, &answer, 1) == 1) {
            if (answer == number)
                return true;
        }
    }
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
