// What the crash report says about a caught signal: its names, the error line,
// the crash file and the log record.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"

#include <signal.h>

#include <ostream>
#include <string_view>

namespace Oru::Wy::Core {

// Lives on the signal handler's stack for one report. `Save` only does what is
// safe inside a signal handler; `Log` allocates and formats through streams.
class SignalInfo
{
public:
    explicit SignalInfo(const siginfo_t* info) : _info(info) {}

    // "SIGSEGV" for 11 and so on for 1 to 31; the empty text for any other number.
    static const char* Name(int sig);
    // The platform's untranslated description of `sig`, as strsignal gives it in
    // the C locale, written into `buffer`; safe inside a signal handler.
    static const char* Description(int sig, char* buffer, size_t size);

    // The current backtrace and the error line to `fd`; fsync's result.
    int Save(int fd) const;
    // The same into the file at `path`, replacing what the file held; nothing
    // when `path` is empty, and a failed open is ignored.
    void Save(std::string_view path) const;
    // "Received signal ", the number, the name, the description, the address
    // and the error number; no line end.
    void Log(std::ostream& os) const;
    // An Error record of that text, then the stack; nothing when `logger` is null.
    void Log(ILogger* logger) const;

    const siginfo_t* GetInfo() const { return _info; }

private:
    const siginfo_t* _info;
};

} // namespace Oru::Wy::Core
