// The crash report's texts, written without allocation where a signal handler needs it.
#include "Oru/Wy/Core/Logging/SignalInfo.h"

#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Logging/StackInfo.h"

#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace Oru::Wy::Core {

namespace {
const char* const Names[] = {
    "",        "SIGHUP",  "SIGINT",    "SIGQUIT", "SIGILL",    "SIGTRAP", "SIGABRT", "SIGBUS",
    "SIGFPE",  "SIGKILL", "SIGUSR1",   "SIGSEGV", "SIGUSR2",   "SIGPIPE", "SIGALRM", "SIGTERM",
    "SIGSTKFLT", "SIGCHLD", "SIGCONT", "SIGSTOP", "SIGTSTP",   "SIGTTIN", "SIGTTOU", "SIGURG",
    "SIGXCPU", "SIGXFSZ", "SIGVTALRM", "SIGPROF", "SIGWINCH", "SIGIO",   "SIGPWR",  "SIGSYS",
};

// A fixed buffer that formats like printf's %d, %s and %p without allocating,
// so that the error line can be built inside a signal handler.
class LineBuffer
{
public:
    void Append(const char* text)
    {
        if (text == nullptr)
            text = "(null)";
        while (*text != '\0' && _size < sizeof _data)
            _data[_size++] = *text++;
    }
    void AppendDecimal(long long value)
    {
        char digits[24];
        int count = 0;
        unsigned long long magnitude =
            value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0)
            digits[count++] = '-';
        while (count > 0 && _size < sizeof _data)
            _data[_size++] = digits[--count];
    }
    // As glibc's %p: "(nil)" for null, else 0x and lower-case hexadecimal.
    void AppendPointer(const void* pointer)
    {
        if (pointer == nullptr) {
            Append("(nil)");
            return;
        }
        auto value = reinterpret_cast<uintptr_t>(pointer);
        char digits[2 * sizeof value];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value % 16];
            value /= 16;
        } while (value != 0);
        Append("0x");
        while (count > 0 && _size < sizeof _data)
            _data[_size++] = digits[--count];
    }
    const char* Data() const { return _data; }
    size_t Size() const { return _size; }

private:
    char _data[512];
    size_t _size = 0;
};

// Every byte, through interruptions and partial writes; errors are ignored.
void WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= static_cast<size_t>(written);
    }
}

void CopyText(const char* text, char* buffer, size_t size)
{
    size_t i = 0;
    for (; text[i] != '\0' && i + 1 < size; ++i)
        buffer[i] = text[i];
    buffer[i] = '\0';
}
} // namespace

const char* SignalInfo::Name(int sig)
{
    if (sig < 0 || sig >= static_cast<int>(sizeof Names / sizeof Names[0]))
        return "";
    return Names[sig];
}

const char* SignalInfo::Description(int sig, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return "";
    // strsignal translates through the locale, which may allocate and lock;
    // sigdescr_np gives the same text untranslated and is safe here.
    if (const char* description = sigdescr_np(sig)) {
        CopyText(description, buffer, size);
        return buffer;
    }
    LineBuffer line;
    if (sig >= SIGRTMIN && sig <= SIGRTMAX) {
        line.Append("Real-time signal ");
        line.AppendDecimal(sig - SIGRTMIN);
    } else {
        line.Append("Unknown signal ");
        line.AppendDecimal(sig);
    }
    const size_t count = line.Size() < size ? line.Size() : size - 1;
    std::memcpy(buffer, line.Data(), count);
    buffer[count] = '\0';
    return buffer;
}

int SignalInfo::Save(int fd) const
{
    void* frames[StackInfo::MaxFrames];
    const int count = backtrace(frames, StackInfo::MaxFrames);
    backtrace_symbols_fd(frames, count, fd);

    char description[128];
    LineBuffer line;
    line.Append("ERROR: code ");
    line.AppendDecimal(_info->si_errno);
    line.Append(", signal ");
    line.AppendDecimal(_info->si_signo);
    line.Append(" (");
    line.Append(Name(_info->si_signo));
    line.Append(", ");
    line.Append(Description(_info->si_signo, description, sizeof description));
    // The standard error stream's line has a blank before the address, a file's none.
    line.Append(fd == STDERR_FILENO ? ") at " : ") at");
    line.AppendPointer(_info->si_addr);
    line.Append(".\n");
    WriteAll(fd, line.Data(), line.Size());
    return fsync(fd);
}

void SignalInfo::Save(std::string_view path) const
{
    if (path.empty())
        return;
    // open needs a terminated path; a stack copy keeps this free of allocation.
    char terminated[PATH_MAX];
    if (path.size() >= sizeof terminated)
        return;
    std::memcpy(terminated, path.data(), path.size());
    terminated[path.size()] = '\0';

    // Truncated so that a shorter report leaves no tail of an earlier one behind.
    const int fd = open(terminated, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    Save(fd);
    close(fd);
}

void SignalInfo::Log(std::ostream& os) const
{
    char description[128];
    // Numbers go through to_string so that the caller's number format does not apply.
    os << "Received signal " << std::to_string(_info->si_signo) << ' ' << Name(_info->si_signo) << ' '
       << Description(_info->si_signo, description, sizeof description);
    if (_info->si_addr != nullptr)
        os << " at address " << _info->si_addr;
    if (_info->si_errno != 0)
        os << " error code:" << std::to_string(_info->si_errno);
}

void SignalInfo::Log(ILogger* logger) const
{
    if (logger == nullptr)
        return;
    std::ostringstream text;
    Log(text);
    ORU_LOG_ERROR(logger, text.str());
    StackInfo::Log(logger, 3, true);
}

} // namespace Oru::Wy::Core
