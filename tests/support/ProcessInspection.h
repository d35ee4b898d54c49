// What /proc tells about a running child process: the TCP sockets it listens on and the processor time it has used.
#pragma once

#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace Oru::Testing {

// The inodes of the listening TCP sockets (IPv4 and IPv6) among the open
// descriptors of `pid`; empty when it has none.
inline std::set<std::string> ListeningTcpSockets(pid_t pid)
{
    std::set<std::string> owned;
    std::error_code error;
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        std::error_code ignored;
        const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
        if (target.rfind("socket:[", 0) == 0)
            owned.insert(target.substr(8, target.size() - 9));
    }
    std::set<std::string> listening;
    for (const char* table : {"/net/tcp", "/net/tcp6"}) {
        std::ifstream file("/proc/" + std::to_string(pid) + table);
        std::string line;
        std::getline(file, line);
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            if (state == "0A" && owned.count(inode) != 0)
                listening.insert(inode);
        }
    }
    return listening;
}

// User and system time of `pid` so far, in milliseconds; -1 when unreadable.
inline long CpuMilliseconds(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long user = 0;
    long system = 0;
    // Fields 3 to 13 come first; utime and stime are fields 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14)
            user = std::stol(field);
        else if (index == 15)
            system = std::stol(field);
    }
    return (user + system) * 1000 / sysconf(_SC_CLK_TCK);
}

// Whether `pid` catches `signal` (its handler is installed), from SigCgt in /proc.
inline bool CatchesSignal(pid_t pid, int signal)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("SigCgt:", 0) == 0)
            return ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) != 0;
    }
    return false;
}

// What a program without arguments did when run for a while and then sent SIGINT.
struct InterruptedRun
{
    // Before SIGINT: it had ended already, its listening TCP sockets, its processor time.
    bool endedEarly = false;
    std::set<std::string> listening;
    long cpuMilliseconds = -1;
    // Its status when it ended within `limit` of SIGINT (it is killed otherwise).
    std::optional<int> status;
    std::string output;
    std::string error;
};

// `program` with standard input from /dev/null, run for `runFor` once it
// catches SIGINT (at most 10 s of waiting for that), then SIGINT and up to
// `limit` for it to end.
inline InterruptedRun RunUntilInterrupted(const std::string& program, std::chrono::milliseconds runFor,
                                          std::chrono::milliseconds limit)
{
    InterruptedRun run;
    int output[2];
    int error[2];
    if (pipe(output) != 0 || pipe(error) != 0)
        return run;
    const int input = open("/dev/null", O_RDONLY);
    const pid_t child = Spawn(program, {}, input, output[1], error[1]);
    close(input);
    close(output[1]);
    close(error[1]);
    if (child > 0) {
        const auto ready = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!CatchesSignal(child, SIGINT) && std::chrono::steady_clock::now() < ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(runFor);
        run.endedEarly = WaitFor(child, false, std::chrono::milliseconds(1)).has_value();
        if (!run.endedEarly) {
            run.listening = ListeningTcpSockets(child);
            run.cpuMilliseconds = CpuMilliseconds(child);
            kill(child, SIGINT);
            run.status = WaitFor(child, false, limit);
            if (!run.status) {
                kill(child, SIGKILL);
                waitpid(child, nullptr, 0);
            }
        }
    }
    run.output = Drain(output[0]);
    run.error = Drain(error[0]);
    close(output[0]);
    close(error[0]);
    return run;
}

} // namespace Oru::Testing
