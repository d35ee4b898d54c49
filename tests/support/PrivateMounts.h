// A program run in a private mount namespace (and, where it listens, a network namespace of its own) with temporary folders bind-mounted over fixed system paths, so that it writes where a test looks and never into the real ones, and a fresh tmpfs as its /tmp, as on a real machine.
#pragma once

#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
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
// must stay whole, such as /etc. Overlays are made before /tmp and the bind
// mounts, so that neither hides their folders.
inline BindMount OverlayMount(const std::string& target, const std::string& upper, const std::string& work)
{
    return {std::string(), target, "lowerdir=" + target + ",upperdir=" + upper + ",workdir=" + work};
}

// Why programs cannot run in private mount namespaces here (not root; a chroot
// whose / is no mount point, where making the mounts private is refused);
// empty when they can. Known once the test program entered its own mount
// namespace (EnterTestMountNamespace).
const std::string& PrivateMountsUnavailable();

// Called by a test program's main before any thread starts: the process moves
// into a mount namespace of its own whose mounts are private, so that the
// tmpfs of a PrivateTmp is the process's alone and goes with it. Where that
// cannot be made, PrivateMountsUnavailable says why and nothing is mounted.
void EnterTestMountNamespace();

// In a test (or its fixture's SetUp) that runs a program in a private mount
// namespace: skipped, with the reason, where none can be made.
#define ORU_SKIP_WITHOUT_PRIVATE_MOUNTS()                                                                          \
    do {                                                                                                       \
        if (!::Oru::Testing::PrivateMountsUnavailable().empty())                                              \
            GTEST_SKIP() << "no private mount namespace: " << ::Oru::Testing::PrivateMountsUnavailable();     \
    } while (false)

namespace PrivateMountsDetail {

// The first descriptor of the kept folders and of the mount sources.
constexpr int FirstKept = 190;
constexpr int FirstSource = 200;

inline bool UnderTmp(const char* path)
{
    return std::strncmp(path, "/tmp/", 5) == 0;
}

// `path` (below /tmp, in the run's fresh /tmp) made with its missing parents.
// Only system calls; a path that does not fit counts as a failure.
inline bool MakeFolders(const char* path)
{
    char partial[4096];
    const std::size_t length = std::strlen(path);
    if (length >= sizeof partial)
        return false;
    std::memcpy(partial, path, length + 1);
    for (std::size_t at = 5; at <= length; ++at) {
        if (partial[at] != '/' && partial[at] != '\0')
            continue;
        const char kept = partial[at];
        partial[at] = '\0';
        if (mkdir(partial, 0755) != 0 && errno != EEXIST)
            return false;
        partial[at] = kept;
    }
    return true;
}

// "/proc/self/fd/<descriptor>" for a descriptor of three digits.
struct DescriptorPath
{
    explicit DescriptorPath(int descriptor)
    {
        text[sizeof text - 4] = static_cast<char>('0' + descriptor / 100 % 10);
        text[sizeof text - 3] = static_cast<char>('0' + descriptor / 10 % 10);
        text[sizeof text - 2] = static_cast<char>('0' + descriptor % 10);
    }
    char text[sizeof "/proc/self/fd/200"] = "/proc/self/fd/000";
};

// A PrivateTmp: the root of a tmpfs of its own, owned by root (its mode is
// 1777 unless the test changed it on purpose). A folder made inside the
// machine's /tmp is none, even where that /tmp is a tmpfs.
inline bool IsPrivateTmp(int descriptor)
{
    struct statfs system{};
    struct stat status{};
    struct stat parent{};
    return fstatfs(descriptor, &system) == 0 && system.f_type == TMPFS_MAGIC && fstat(descriptor, &status) == 0 &&
           S_ISDIR(status.st_mode) && status.st_uid == 0 && fstatat(descriptor, "..", &parent, 0) == 0 &&
           parent.st_dev != status.st_dev;
}

} // namespace PrivateMountsDetail

// In a child after fork, before exec: a new mount namespace whose mounts are
// private, a chdir into `workingDirectory` (before the mounts, so that it may
// lie under a target; none when empty) and the mounts. The program's /tmp is
// always a tmpfs of mode 1777 owned by root, as on a real machine: the
// PrivateTmp given with the target "/tmp" (any other folder there is refused),
// else a fresh one of its own. The checkout and the build folder stay visible
// where they lie, under /tmp too; mount points missing below /tmp are made in
// the fresh /tmp. Overlays come first, then /tmp, then the bind mounts in
// order. Only system calls, since the parent may have threads. Null on
// success, else the step that failed with errno set.
inline const char* EnterPrivateMounts(const std::vector<BindMount>& mounts, const std::string& workingDirectory)
{
    using namespace PrivateMountsDetail;
    if (unshare(CLONE_NEWNS) != 0)
        return "unshare";
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "private mounts";
    if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0)
        return "chdir";
    // Each source is opened in the new namespace before any mount, so that a
    // mount over a path above it cannot hide it; it is mounted through its
    // descriptor's /proc path. Descriptors 200 to 299 for the sources.
    if (mounts.size() > 100)
        return "too many mounts";
    int tmp = -1;
    for (std::size_t index = 0; index < mounts.size(); ++index) {
        if (!mounts[index].overlayOptions.empty())
            continue;
        const int source = open(mounts[index].source.c_str(), O_PATH | O_DIRECTORY);
        if (source < 0 || dup2(source, FirstSource + static_cast<int>(index)) < 0)
            return mounts[index].source.c_str();
        close(source);
        if (mounts[index].target == "/tmp" || mounts[index].target == "/tmp/")
            tmp = static_cast<int>(index);
    }
    if (tmp >= 0 && !IsPrivateTmp(FirstSource + tmp)) {
        errno = EINVAL;
        return "a folder over /tmp that is no PrivateTmp";
    }
    // The checkout and the build folder, when the fresh /tmp would hide them.
    const char* const kept[] = {ORU_TEST_SOURCE_DIR, ORU_TEST_BUILD_DIR};
    bool keep[2] = {false, false};
    for (int index = 0; index < 2; ++index) {
        const std::size_t sourceLength = std::strlen(kept[0]);
        const bool insideSource = index == 1 && std::strncmp(kept[1], kept[0], sourceLength) == 0 &&
                                  (kept[1][sourceLength] == '/' || kept[1][sourceLength] == '\0');
        keep[index] = UnderTmp(kept[index]) && !(insideSource && keep[0]);
        if (!keep[index])
            continue;
        const int folder = open(kept[index], O_PATH | O_DIRECTORY);
        if (folder < 0 || dup2(folder, FirstKept + index) < 0)
            return kept[index];
        close(folder);
    }

    for (const BindMount& overlay : mounts) {
        if (!overlay.overlayOptions.empty() &&
            mount("overlay", overlay.target.c_str(), "overlay", 0, overlay.overlayOptions.c_str()) != 0)
            return overlay.target.c_str();
    }
    if (tmp >= 0) {
        if (mount(DescriptorPath(FirstSource + tmp).text, "/tmp", nullptr, MS_BIND, nullptr) != 0)
            return "/tmp";
    } else if (mount("tmpfs", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) {
        return "/tmp";
    }
    for (int index = 0; index < 2; ++index) {
        if (!keep[index])
            continue;
        if (!MakeFolders(kept[index]) ||
            mount(DescriptorPath(FirstKept + index).text, kept[index], nullptr, MS_BIND | MS_REC, nullptr) != 0)
            return kept[index];
        close(FirstKept + index);
    }
    for (std::size_t index = 0; index < mounts.size(); ++index) {
        if (!mounts[index].overlayOptions.empty() || static_cast<int>(index) == tmp)
            continue;
        const char* target = mounts[index].target.c_str();
        struct stat status{};
        if (UnderTmp(target) && stat(target, &status) != 0 && !MakeFolders(target))
            return target;
        if (mount(DescriptorPath(FirstSource + static_cast<int>(index)).text, target, nullptr, MS_BIND, nullptr) !=
            0)
            return target;
    }
    for (std::size_t index = 0; index < mounts.size(); ++index) {
        if (mounts[index].overlayOptions.empty())
            close(FirstSource + static_cast<int>(index));
    }
    return nullptr;
}

// The folders directly below /tmp that `texts` (arguments, environment
// entries "NAME=value") name by absolute paths, each bound at its own path, so
// that a run whose /tmp is fresh still finds the test's files there.
inline std::vector<BindMount> FoldersNamedBelowTmp(const std::vector<std::string>& texts)
{
    std::vector<BindMount> mounts;
    for (const std::string& text : texts) {
        const std::size_t equals = text.find('=');
        const std::string path = text.rfind("/tmp/", 0) == 0 || equals == std::string::npos
                                     ? text
                                     : text.substr(equals + 1);
        if (path.rfind("/tmp/", 0) != 0 || path.size() <= 5)
            continue;
        const std::string folder = path.substr(0, path.find('/', 5));
        bool known = false;
        for (const BindMount& mount : mounts)
            known = known || mount.target == folder;
        std::error_code ignored;
        if (!known && std::filesystem::is_directory(folder, ignored))
            mounts.push_back({folder, folder});
    }
    return mounts;
}

// A fresh tmpfs of mode 1777 owned by root, as a real machine's /tmp, that
// the runs given Mount() see at /tmp and the test reaches at Path(): files put
// there before a run are the program's, what it writes there stays after it,
// for the test's scope. Mounted in the test program's own mount namespace
// (EnterTestMountNamespace); where none can be made, a plain empty folder (the
// tests that need it are skipped, ORU_SKIP_WITHOUT_PRIVATE_MOUNTS).
class PrivateTmp
{
public:
    explicit PrivateTmp(const std::string& prefix = "oru-tmp") : _folder(prefix)
    {
        if (PrivateMountsUnavailable().empty())
            _mounted = mount("tmpfs", _folder.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") == 0;
        // The mount points of the checkout and the build folder when they lie under
        // /tmp, made now as every run would make them.
        for (const std::string kept : {ORU_TEST_SOURCE_DIR, ORU_TEST_BUILD_DIR}) {
            if (_mounted && PrivateMountsDetail::UnderTmp(kept.c_str()))
                std::filesystem::create_directories(_folder.Path() / kept.substr(5));
        }
    }
    ~PrivateTmp()
    {
        if (_mounted)
            umount2(_folder.Path().c_str(), MNT_DETACH);
    }
    PrivateTmp(const PrivateTmp&) = delete;
    PrivateTmp& operator=(const PrivateTmp&) = delete;

    // Where the test sees the program's /tmp.
    const std::filesystem::path& Path() const { return _folder.Path(); }
    std::filesystem::path operator/(const std::string& name) const { return _folder.Path() / name; }

    // The mount that shows it at /tmp.
    BindMount Mount() const { return {_folder.Path().string(), "/tmp"}; }

private:
    TemporaryFolder _folder;
    bool _mounted = false;
};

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
// its own pipes: a helper (as root) makes the namespace and the mounts as
// EnterPrivateMounts does and brings a private loopback up, then env starts
// the program with the assignments, which reach the program only.
struct PrivateRun
{
    // Each source is seen at its target inside the run (a PrivateTmp's Mount()
    // for /tmp, else the run gets a fresh tmpfs there).
    std::vector<BindMount> mounts;
    // A loopback of its own, where every port (52720 too) is free.
    bool privateNetwork = false;
    // NAME=value, for the program only.
    std::vector<std::string> environment;

    // The program to spawn (the helper) and its words.
    std::string Program() const { return ORU_PRIVATE_RUN; }

    std::vector<std::string> Words(const std::string& program, const std::vector<std::string>& words) const
    {
        // [--net] the mount count, then source and target pairs, then env's words.
        std::vector<std::string> command;
        if (privateNetwork)
            command.push_back("--net");
        command.push_back(std::to_string(mounts.size()));
        for (const BindMount& mount : mounts)
            command.insert(command.end(), {mount.source, mount.target});
        command.insert(command.end(), environment.begin(), environment.end());
        command.push_back(program);
        command.insert(command.end(), words.begin(), words.end());
        return command;
    }
};

} // namespace Oru::Testing
