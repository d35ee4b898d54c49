// A program run as a child process: started with given standard streams, waited for with a time limit, its output drained, and a whole run with keys from a pipe.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Oru::Testing {

// `program` started with the given standard streams, in a process group of
// its own (so that a stop signal suspends it), with default signal actions.
inline pid_t Spawn(const std::string& program, const std::vector<std::string>& words, int input, int output,
                   int error)
{
    std::vector<std::string> arguments = words;
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return child;
}

// The child's status once it exited, died or (with `stopped`) stopped; none after `limit`.
inline std::optional<int> WaitFor(pid_t child, bool stopped = false,
                                  std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG | (stopped ? WUNTRACED : 0));
        if (done == child)
            return status;
        if (done < 0)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

// Everything readable from `fd` until it ends or stays silent for `quiet`.
inline std::string Drain(int fd, std::chrono::milliseconds quiet = std::chrono::milliseconds(200))
{
    std::string text;
    char buffer[4096];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(quiet.count())) <= 0)
            return text;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// What a finished run left: its status (none when it did not end and was
// killed), standard output and standard error.
struct ProgramRun
{
    std::optional<int> status;
    std::string output;
    std::string error;
};

// `program` with `words`, `keys` written to its standard input at once (the
// pipe stays open until the program ended), waited for up to `limit`.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& words,
                             const std::string& keys = "",
                             std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    ProgramRun run;
    int input[2];
    int output[2];
    int error[2];
    if (pipe(input) != 0 || pipe(output) != 0 || pipe(error) != 0)
        return run;
    const pid_t child = Spawn(program, words, input[0], output[1], error[1]);
    close(input[0]);
    close(output[1]);
    close(error[1]);
    if (child > 0) {
        if (write(input[1], keys.data(), keys.size()) == static_cast<ssize_t>(keys.size()))
            run.status = WaitFor(child, false, limit);
        if (!run.status) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    close(input[1]);
    run.output = Drain(output[0]);
    run.error = Drain(error[0]);
    close(output[0]);
    close(error[0]);
    return run;
}

} // namespace Oru::Testing
