// A program run in a private mount namespace with temporary folders bind-mounted over fixed system paths, so that it writes where a test looks and never into the real ones.
#pragma once

#include "support/ChildProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Oru::Testing {

// One folder of the test shown at a fixed path for the program's run.
struct BindMount
{
    std::string source;
    std::string target;
};

// In a child after fork, before exec: a new mount namespace whose mounts are
// private, a chdir into `workingDirectory` (before the mounts, so that it may
// lie under a target; none when empty) and the bind mounts in order. Only
// system calls, since the parent may have threads. Null on success, else the
// step that failed with errno set.
inline const char* EnterPrivateMounts(const std::vector<BindMount>& mounts, const std::string& workingDirectory)
{
    if (unshare(CLONE_NEWNS) != 0)
        return "unshare";
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "private mounts";
    if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0)
        return "chdir";
    // Each source is opened in the new namespace before any mount, so that a
    // mount over a path above it cannot hide it; it is mounted through its
    // descriptor's /proc path.
    constexpr int FirstSource = 200;
    // Descriptors 200 to 299: three digits after the prefix, written by hand.
    if (mounts.size() > 100)
        return "too many mounts";
    char sourcePath[] = "/proc/self/fd/200";
    for (std::size_t index = 0; index < mounts.size(); ++index) {
        const int source = open(mounts[index].source.c_str(), O_PATH | O_DIRECTORY);
        if (source < 0 || dup2(source, FirstSource + static_cast<int>(index)) < 0)
            return mounts[index].source.c_str();
        close(source);
    }
    for (std::size_t index = 0; index < mounts.size(); ++index) {
        sourcePath[sizeof sourcePath - 3] = static_cast<char>('0' + index / 10);
        sourcePath[sizeof sourcePath - 2] = static_cast<char>('0' + index % 10);
        if (mount(sourcePath, mounts[index].target.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return mounts[index].target.c_str();
    }
    for (std::size_t index = 0; index < mounts.size(); ++index)
        close(FirstSource + static_cast<int>(index));
    return nullptr;
}

// Runs `program` with `words` (standard input empty) in a new mount
// namespace whose mounts are private, after a chdir into
// `workingDirectory` (before the mounts, so that it may lie under a target)
// and the bind mounts in order; waits up to `limit`. Needs root, as the
// tests run; a set-up failure ends the child with 127 and its reason on
// standard error.
inline ProgramRun RunWithPrivateMounts(const std::string& program, const std::vector<std::string>& words,
                                       const std::vector<BindMount>& mounts, const std::string& workingDirectory,
                                       std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    ProgramRun run;
    std::vector<std::string> arguments = words;
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int input[2];
    int output[2];
    int error[2];
    if (pipe(input) != 0 || pipe(output) != 0 || pipe(error) != 0)
        return run;
    const pid_t child = fork();
    if (child == 0) {
        // Only system calls from here on: the test process may have threads.
        auto fail = [](const char* what) {
            const char* reason = strerror(errno);
            (void)!write(STDERR_FILENO, what, strlen(what));
            (void)!write(STDERR_FILENO, ": ", 2);
            (void)!write(STDERR_FILENO, reason, strlen(reason));
            (void)!write(STDERR_FILENO, "\n", 1);
            _exit(127);
        };
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        dup2(error[1], STDERR_FILENO);
        close(input[1]);
        close(output[0]);
        close(error[0]);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (const char* failed = EnterPrivateMounts(mounts, workingDirectory))
            fail(failed);
        execv(argv[0], argv.data());
        fail("execv");
    }
    close(input[0]);
    close(output[1]);
    close(error[1]);
    close(input[1]);
    if (child > 0) {
        // Drained while it runs, so that a long output cannot fill the pipe.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            run.output += Drain(output[0], std::chrono::milliseconds(20));
            run.error += Drain(error[0], std::chrono::milliseconds(1));
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                run.status = status;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, nullptr, 0);
                break;
            }
        }
    }
    run.output += Drain(output[0]);
    run.error += Drain(error[0]);
    close(output[0]);
    close(error[0]);
    return run;
}

} // namespace Oru::Testing
