// The crash and termination handler of the Qt programs that log through log4cplus: the signal and a stack trace in the log, then the signal's own end.
#include "Oru/Wy/Core/Logging/ProgramSignalHandler.h"

#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Logging/LoggingManager.h"
#include "Oru/Wy/Core/Logging/LoggingUtils.h"
#include "Oru/Wy/Core/System/SignalRelay.h"

#include <log4cplus/logger.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sstream>
#include <string>

namespace {

using Oru::Wy::Core::ProgramSignalHandler;

const int HandledSignals[] = {SIGTERM, SIGSEGV, SIGINT, SIGABRT, SIGFPE};

// Everything below lives in static storage and is trivially destructible, so
// that a signal during the process's exit still finds it whole.

// The property file's name for the restart of the logging; written before the
// relay starts, read only on it.
char LogConfigFile[256];

// The dispositions in force before SignalHandler, by signal number; written
// before the handler is installed, read only afterwards.
struct sigaction PreviousHandlers[NSIG];

// The interrupted thread's return addresses, captured by the handler for the
// relay. Held by one handler at a time (FramesBusy), which publishes the count
// before its request and keeps the buffer until the relay answered or the wait
// ran out.
void* Frames[ProgramSignalHandler::MaxFrames];
std::atomic<int> FrameCount{0};
std::atomic_flag FramesBusy = ATOMIC_FLAG_INIT;

Oru::Wy::Core::SignalRelay Relay;
std::once_flag Installed;

Oru::Wy::Core::ILogger* MainLogger()
{
    return Oru::Wy::Core::LoggingManager::GetLoggerPtr("main");
}

void LogFatal(const std::string& text)
{
    ORU_LOG_FATAL(MainLogger(), text);
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGSEGV:
        return "SIGSEGV";
    case SIGINT:
        return "SIGINT";
    case SIGABRT:
        return "SIGABRT";
    case SIGFPE:
        return "SIGFPE";
    default:
        return "unknown";
    }
}

bool IsHandlerFunction(const struct sigaction& disposition)
{
    return disposition.sa_handler != SIG_DFL && disposition.sa_handler != SIG_IGN;
}

// The captured frames from the outermost to the innermost, then the logging restarted.
void LogStackTrace()
{
    const int count = FrameCount.load();
    char** symbols = backtrace_symbols(Frames, count);
    std::ostringstream trace;
    for (int index = count - 1; index >= 0; --index) {
        Dl_info info{};
        int status = -1;
        char* demangled = nullptr;
        if (dladdr(Frames[index], &info) != 0 && info.dli_fname && info.dli_sname)
            demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        if (demangled && status == 0)
            trace << info.dli_fname << '(' << demangled << ") [" << Frames[index] << "]\n";
        else if (symbols)
            trace << symbols[index] << "\n";
        std::free(demangled);
    }
    std::free(symbols);
    LogFatal("Stack trace: \n" + trace.str());
    Oru::Wy::Core::LoggingUtils::FlushLogging(LogConfigFile, "Devire");
}

// On the relay thread: everything that must not run in signal context.
void ReportSignal(int signal)
{
    LogFatal(std::string("Signal received: ") + SignalName(signal) + " ");
    if (signal == SIGINT) {
        if (IsHandlerFunction(PreviousHandlers[SIGINT]))
            LogFatal("Call default handler");
        log4cplus::Logger::shutdown();
        return;
    }
    LogStackTrace();
    log4cplus::Logger::shutdown();
}

void RaiseDefault(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
    raise(signal);
}

// Async-signal-safe: takes the frame buffer, waiting in 1 ms sleeps while a
// handler on another thread holds it, at most `milliseconds`.
bool TakeFrames(int milliseconds)
{
    const timespec pause{0, 1000000};
    for (int waited = 0; FramesBusy.test_and_set(); ++waited) {
        if (waited >= milliseconds)
            return false;
        nanosleep(&pause, nullptr);
    }
    return true;
}

} // namespace

namespace Oru::Wy::Core {

void ProgramSignalHandler::Install(const char* logConfigFile)
{
    std::call_once(Installed, [logConfigFile] {
        std::strncpy(LogConfigFile, logConfigFile, sizeof LogConfigFile - 1);
        // The capture loads its unwinder now, outside signal context.
        FrameCount.store(backtrace(Frames, MaxFrames));
        sigset_t handled;
        sigemptyset(&handled);
        for (const int signal : HandledSignals)
            sigaddset(&handled, signal);
        Relay.Start(&ReportSignal, handled);
        for (const int signal : HandledSignals) {
            struct sigaction action {};
            action.sa_handler = &SignalHandler;
            sigemptyset(&action.sa_mask);
            sigaction(signal, &action, &PreviousHandlers[signal]);
        }
    });
}

} // namespace Oru::Wy::Core

// Records the signal and the interrupted thread's frames, hands the work to the
// relay thread and waits for it a bounded time; then ends the process by the
// signal, or for SIGINT follows the saved disposition.
extern "C" void SignalHandler(int signal)
{
    if (TakeFrames(ProgramSignalHandler::RelayWaitMilliseconds)) {
        FrameCount.store(backtrace(Frames, ProgramSignalHandler::MaxFrames));
        Relay.Request(signal, ProgramSignalHandler::RelayWaitMilliseconds);
        FramesBusy.clear();
    }
    if (signal == SIGINT) {
        const struct sigaction& previous = PreviousHandlers[SIGINT];
        if (previous.sa_handler == SIG_IGN)
            return;
        if (previous.sa_handler != SIG_DFL) {
            previous.sa_handler(signal);
            return;
        }
    }
    RaiseDefault(signal);
}
