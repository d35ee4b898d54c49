// A program run in a private mount namespace (and, where it listens, a network namespace of its own) with temporary folders bind-mounted over fixed system paths, so that it writes where a test looks and never into the real ones.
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

// One folder of the test shown at a fixed path for the program's run; with
// `overlayOptions` (see OverlayMount) the target is overlaid instead and
// `source` is not used.
struct BindMount
{
    std::string source;
    std::string target;
    std::string overlayOptions = {};
};

// `target` kept visible with `upper` (and its work folder `work`, on the same
// file system) laid over it: files of `upper` show at the target, and the
// program's writes land in `upper`. For fixed paths below system folders that
// must stay whole, such as /etc. Give overlays before bind mounts that hide
// their folders.
inline BindMount OverlayMount(const std::string& target, const std::string& upper, const std::string& work)
{
    return {std::string(), target, "lowerdir=" + target + ",upperdir=" + upper + ",workdir=" + work};
}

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
        if (!mounts[index].overlayOptions.empty())
            continue;
        const int source = open(mounts[index].source.c_str(), O_PATH | O_DIRECTORY);
        if (source < 0 || dup2(source, FirstSource + static_cast<int>(index)) < 0)
            return mounts[index].source.c_str();
        close(source);
    }
    for (std::size_t index = 0; index < mounts.size(); ++index) {
        if (!mounts[index].overlayOptions.empty()) {
            if (mount("overlay", mounts[index].target.c_str(), "overlay", 0, mounts[index].overlayOptions.c_str()) != 0)
                return mounts[index].target.c_str();
            continue;
        }
        sourcePath[sizeof sourcePath - 3] = static_cast<char>('0' + index / 10);
        sourcePath[sizeof sourcePath - 2] = static_cast<char>('0' + index % 10);
        if (mount(sourcePath, mounts[index].target.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return mounts[index].target.c_str();
    }
    for (std::size_t index = 0; index < mounts.size(); ++index) {
        if (mounts[index].overlayOptions.empty())
            close(FirstSource + static_cast<int>(index));
    }
    return nullptr;
}

// A program started by StartWithPrivateMounts: its process and the read ends
// of its standard output and error.
struct PrivateMountsChild
{
    pid_t pid = -1;
    int output = -1;
    int error = -1;
};

// Starts `program` with `words` (standard input empty) in a new mount
// namespace whose mounts are private, after a chdir into
// `workingDirectory` (before the mounts, so that it may lie under a target)
// and the mounts in order. `environment` ("NAME=value" entries) replaces the
// environment when not empty. Needs root, as the tests run; a set-up failure
// ends the child with 127 and its reason on standard error.
inline PrivateMountsChild StartWithPrivateMounts(const std::string& program, const std::vector<std::string>& words,
                                                 const std::vector<BindMount>& mounts,
                                                 const std::string& workingDirectory,
                                                 const std::vector<std::string>& environment = {})
{
    PrivateMountsChild started;
    std::vector<std::string> arguments = words;
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char** const childEnvironment = environment.empty() ? environ : envp.data();

    int input[2];
    int output[2];
    int error[2];
    if (pipe(input) != 0 || pipe(output) != 0 || pipe(error) != 0)
        return started;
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
        execve(argv[0], argv.data(), childEnvironment);
        fail("execve");
    }
    close(input[0]);
    close(output[1]);
    close(error[1]);
    close(input[1]);
    if (child < 0) {
        close(output[0]);
        close(error[0]);
        return started;
    }
    started.pid = child;
    started.output = output[0];
    started.error = error[0];
    return started;
}

// Drains the child's output while it runs, so that a long output cannot fill
// the pipe, and waits for its end up to `limit` (then kills it).
inline ProgramRun FinishWithPrivateMounts(const PrivateMountsChild& child,
                                          std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    ProgramRun run;
    if (child.pid < 0)
        return run;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        run.output += Drain(child.output, std::chrono::milliseconds(20));
        run.error += Drain(child.error, std::chrono::milliseconds(1));
        int status = 0;
        if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
            run.status = status;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, nullptr, 0);
            break;
        }
    }
    run.output += Drain(child.output);
    run.error += Drain(child.error);
    close(child.output);
    close(child.error);
    return run;
}

// StartWithPrivateMounts, then FinishWithPrivateMounts.
inline ProgramRun RunWithPrivateMounts(const std::string& program, const std::vector<std::string>& words,
                                       const std::vector<BindMount>& mounts, const std::string& workingDirectory,
                                       std::chrono::milliseconds limit = std::chrono::seconds(30),
                                       const std::vector<std::string>& environment = {})
{
    return FinishWithPrivateMounts(StartWithPrivateMounts(program, words, mounts, workingDirectory, environment),
                                   limit);
}

// The same as a command line, for a test that spawns the program itself with
// its own pipes: unshare (as root) makes the namespaces, a shell mounts each
// folder over its target (bind mounts, private to the run) and brings the
// private loopback up, then env starts the program with the assignments,
// which reach the program only (not unshare, the shell or mount).
struct PrivateRun
{
    // Each source is seen at its target inside the run.
    std::vector<BindMount> mounts;
    // A loopback of its own, where every port (52720 too) is free.
    bool privateNetwork = false;
    // NAME=value, for the program only.
    std::vector<std::string> environment;

    // The program to spawn (unshare) and its words.
    std::string Program() const { return "/usr/bin/unshare"; }

    std::vector<std::string> Words(const std::string& program, const std::vector<std::string>& words) const
    {
        std::vector<std::string> command{"--mount", "--propagation", "private"};
        if (privateNetwork)
            command.push_back("--net");
        // $1 the mount count, then folder and target pairs, then env's words.
        std::string script = "n=$1; shift; while [ \"$n\" -gt 0 ]; do mount --bind \"$1\" \"$2\" || exit 125; "
                             "shift 2; n=$((n - 1)); done; ";
        if (privateNetwork)
            script += "ip link set lo up || exit 125; ";
        script += "exec /usr/bin/env \"$@\"";
        command.insert(command.end(), {"/bin/sh", "-c", script, "sh", std::to_string(mounts.size())});
        for (const BindMount& mount : mounts)
            command.insert(command.end(), {mount.source, mount.target});
        command.insert(command.end(), environment.begin(), environment.end());
        command.push_back(program);
        command.insert(command.end(), words.begin(), words.end());
        return command;
    }
};

} // namespace Oru::Testing
