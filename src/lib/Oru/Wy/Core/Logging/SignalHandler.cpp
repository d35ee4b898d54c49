// Installation of the crash handlers and the crash report itself.
#include "Oru/Wy/Core/Logging/SignalHandler.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace Oru::Wy::Core {

std::function<void(const SignalInfo&)> SignalHandler::_notification;
std::string_view SignalHandler::_filePath;
char SignalHandler::_filePathBuffer[MaxFilePath];
ILogger* SignalHandler::_logger = nullptr;

namespace {
const int HandledSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGABRT, SIGBUS,  SIGFPE,  SIGSEGV,
                              SIGPIPE, SIGALRM, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU, SIGPWR,  SIGSYS};
} // namespace

void SignalHandler::Initialize(std::function<void(const SignalInfo&)> notification, std::string_view filePath,
                               ILogger* logger)
{
    PRECONDITION(filePath.size() < MaxFilePath, "Crash file path too long");

    // On a second call the handler is already in place: keep it from running on
    // this thread while the values it reads are half replaced.
    sigset_t handled;
    sigset_t previous;
    sigemptyset(&handled);
    for (const int sig : HandledSignals)
        sigaddset(&handled, sig);
    pthread_sigmask(SIG_BLOCK, &handled, &previous);
    _notification = std::move(notification);
    if (!filePath.empty())
        std::memcpy(_filePathBuffer, filePath.data(), filePath.size());
    _filePathBuffer[filePath.size()] = '\0';
    _filePath = std::string_view(_filePathBuffer, filePath.size());
    _logger = logger;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    std::set_terminate(&TerminateHandler);
#if __cplusplus < 201703L || (__cplusplus <= 202002L && defined(_GLIBCXX_USE_DEPRECATED) && _GLIBCXX_USE_DEPRECATED)
    // Only code built for an older language level can still reach this hook.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    std::set_unexpected(&UnExpectedHandler);
#pragma GCC diagnostic pop
#endif

    // The first backtrace loads the unwinder, which allocates: do that now
    // rather than inside the handler.
    void* frames[1];
    backtrace(frames, 1);

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = &Action;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (const int sig : HandledSignals)
        sigaction(sig, &action, nullptr);
}

void SignalHandler::Action(int sig, siginfo_t* info, void*)
{
    // Set while a report runs. Atomic: every thread that takes a handled signal
    // tests and sets it, and a second signal may arrive during a report.
    static std::atomic<int> fatal_error_in_progress{0};
    const int savedErrno = errno;

    // A second signal during a report skips to the end: no second report and
    // no second callback, just the signal's default action.
    if (fatal_error_in_progress.exchange(1) != 0) {
        signal(sig, SIG_DFL);
        raise(sig);
        errno = savedErrno;
        return;
    }

    siginfo_t fallback;
    if (info == nullptr) {
        std::memset(&fallback, 0, sizeof fallback);
        fallback.si_signo = sig;
        info = &fallback;
    }
    const SignalInfo signalInfo(info);
    signalInfo.Save(STDERR_FILENO);
    if (!_filePath.empty())
        signalInfo.Save(_filePath);

    // The log record and the callback are not safe in a signal handler (they
    // allocate and lock); they come after the plain writes above, and nothing
    // they throw may keep the signal from ending the process.
    try {
        signalInfo.Log(_logger);
    } catch (...) {
    }
    sync();
    if (_notification) {
        try {
            _notification(signalInfo);
        } catch (...) {
        }
    }

    signal(sig, SIG_DFL);
    raise(sig);
    // Reached after a stop signal once the process is continued: a later
    // signal gets a report of its own.
    fatal_error_in_progress = 0;
    errno = savedErrno;
}

void SignalHandler::TerminateHandler()
{
    ORU_LOG_ERROR(_logger, "TerminateHandler called");
    std::abort();
}

void SignalHandler::UnExpectedHandler()
{
    ORU_LOG_WARNING(_logger, "UnExpectedHandler called");
    throw BaseException(ORU_SOURCE_INFO, "UnExpectedHandler called");
}

} // namespace Oru::Wy::Core
