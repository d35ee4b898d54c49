// The relay thread and its two pipes: requests from the signal handler, answers after each piece of work.
#include "Oru/Wy/Core/System/SignalRelay.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <thread>

namespace Oru::Wy::Core {

namespace {

long long NowMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

void SignalRelay::Start(Work work, const sigset_t& blocked)
{
    std::call_once(_started, [this, work, &blocked] {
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
        _work.store(work);
        _requestRead.store(request[0]);
        _replyWrite.store(reply[1]);
        _replyRead.store(reply[0]);

        // The thread inherits this mask from its first instruction on.
        sigset_t previous;
        pthread_sigmask(SIG_BLOCK, &blocked, &previous);
        std::thread(&SignalRelay::Loop, this).detach();
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        // Published last: a request before this point finds no relay.
        _requestWrite.store(request[1]);
    });
}

bool SignalRelay::IsStarted() const
{
    return _requestWrite.load() >= 0;
}

void SignalRelay::Loop()
{
    for (;;) {
        // The request number, then the signal; written at once, so read whole.
        unsigned char message[2] = {0, 0};
        const ssize_t got = read(_requestRead.load(), message, sizeof message);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != static_cast<ssize_t>(sizeof message))
            return;
        if (Work work = _work.load())
            work(message[1]);
        while (write(_replyWrite.load(), &message[0], 1) < 0 && errno == EINTR) {
        }
    }
}

bool SignalRelay::Request(int signal, int milliseconds)
{
    const int request = _requestWrite.load();
    const int reply = _replyRead.load();
    if (request < 0 || reply < 0)
        return false;
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(_sequence.fetch_add(1) + 1);
    const unsigned char message[2] = {number, static_cast<unsigned char>(signal)};
    const long long deadline = NowMilliseconds() + milliseconds;
    ssize_t written = 0;
    while ((written = write(request, message, sizeof message)) < 0 && errno == EINTR) {
    }
    bool answered = false;
    while (written == static_cast<ssize_t>(sizeof message) && !answered) {
        const long long left = deadline - NowMilliseconds();
        if (left <= 0)
            break;
        pollfd ready{reply, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            break;
        unsigned char answer = 0;
        while (!answered && read(reply, &answer, 1) == 1)
            answered = answer == number;
    }
    errno = savedErrno;
    return answered;
}

} // namespace Oru::Wy::Core
