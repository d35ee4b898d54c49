// The crash signal handler: a report of the fatal signal, the program's last
// callback, then the signal's default action.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Logging/SignalInfo.h"

#include <signal.h>

#include <functional>
#include <string_view>

namespace Oru::Wy::Core {

// Call Initialize once at start, before any worker thread exists: the handler
// reads the stored values without a lock on whichever thread got the signal.
class SignalHandler
{
public:
    // The crash file's path is copied; longer paths than this are refused.
    static constexpr size_t MaxFilePath = 4096;

    // Stores the callback, the crash file's path (empty: no file) and the logger
    // (may be null), installs the terminate and unexpected-exception handlers and
    // installs Action for SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGABRT, SIGBUS, SIGFPE,
    // SIGSEGV, SIGPIPE, SIGALRM, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU, SIGPWR and
    // SIGSYS. A second call replaces every stored value.
    static void Initialize(std::function<void(const SignalInfo&)> notification, std::string_view filePath,
                           ILogger* logger);

    // The report: backtrace and error line on the standard error stream and in
    // the crash file, the log record and stack, sync, the callback, then the
    // default action of `sig` raised again.
    static void Action(int sig, siginfo_t* info, void* context);
    // Logs and aborts, which reports SIGABRT.
    [[noreturn]] static void TerminateHandler();
    // Logs and throws a BaseException.
    [[noreturn]] static void UnExpectedHandler();

private:
    static std::function<void(const SignalInfo&)> _notification;
    // Views _filePathBuffer.
    static std::string_view _filePath;
    static char _filePathBuffer[MaxFilePath];
    static ILogger* _logger;
};

} // namespace Oru::Wy::Core
