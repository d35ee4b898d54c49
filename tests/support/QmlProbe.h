// The test side of the QML probe: a QML program run as a child process with the probe preloaded, its reports read and commands sent.
#pragma once

#include "support/ChildProcess.h"
#include "support/Preload.h"
#include "support/PrivateMounts.h"
#include "support/TemporaryFolder.h"

#include <QImage>
#include <QString>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Oru::Testing {

// The probe (QmlProbe.cpp, the library ORU_QML_PROBE names) is preloaded
// (LD_PRELOAD) and starts with the program's Qt application (qAddPreRoutine).
// Once the event loop runs it writes a report to the file ORU_QML_PROBE_REPORT:
// one line "objectName.property=value" per readable property of each named
// object of the top-level windows (line ends in values as "\n", backslashes
// doubled). It reads commands, one per line, from the descriptor
// ORU_QML_PROBE_INPUT: "report", "click NAME" (a mouse click in the middle of
// the item of that object name, else of the first item whose text is NAME),
// "key NAME KEY" (focus to that item, then a press and release of KEY as
// QKeySequence names it), "drag NAME DX DY" (a press in the middle of the item,
// ten moves by DX, DY pixels in all and the release; its report follows 500 ms
// later, once a view has settled), "grab FILE" (the first shown window as the
// screen shows it, saved as a PNG file); each command is followed by a new report.
//
// The program runs offscreen with the software Quick backend, in a process
// group of its own, with its output and error drained into files of the
// folder; the destructor kills what is still running. A non-empty
// `workingDirectory` is the program's working directory. With `mounts` the
// program runs in a private mount namespace with those mounts made (as
// StartWithPrivateMounts makes them, as root); the probe then reaches its
// folder through a descriptor, so a mount over the temporary folder does not
// hide it. `variables` ("NAME=value") are added to its environment.
class QmlProbeRun
{
public:
    using Report = std::map<std::string, std::string>;

    QmlProbeRun(const std::string& program, const std::vector<std::string>& words,
                const std::string& workingDirectory = "", const std::vector<BindMount>& mounts = {},
                const std::vector<std::string>& variables = {})
        : _folder("oru-qml-probe"), _reportPath((_folder.Path() / "report").string())
    {
        int commands[2] = {-1, -1};
        if (pipe2(commands, O_CLOEXEC) != 0)
            return;
        _commands = commands[1];
        const std::string output = (_folder.Path() / "output").string();
        const std::string error = (_folder.Path() / "error").string();
        // Inside a private namespace the folder is this descriptor's /proc path.
        constexpr int FolderDescriptor = 4;
        const std::string folderSeen =
            mounts.empty() ? _folder.Path().string() : "/proc/self/fd/" + std::to_string(FolderDescriptor);
        _folderSeen = folderSeen;

        std::vector<std::string> environment;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string entry = *variable;
            if (!SetsPreload(entry) && entry.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
                entry.rfind("QT_QUICK_BACKEND=", 0) != 0 && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0 &&
                entry.rfind("ASAN_OPTIONS=", 0) != 0)
                environment.push_back(entry);
        }
        // The preloaded probe comes before the sanitizer's runtime in a sanitizer build;
        // whole stacks let the leak check's suppressions name the Qt functions that made
        // what Qt frees only in teardown that does not run at exit (Qt has no frame pointers).
        const char* asan = std::getenv("ASAN_OPTIONS");
        environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                              "verify_asan_link_order=0:fast_unwind_on_malloc=0");
        for (const std::string& entry : PreloadEnvironment(ORU_QML_PROBE))
            environment.push_back(entry);
        environment.push_back("QT_QPA_PLATFORM=offscreen");
        environment.push_back("QT_QUICK_BACKEND=software");
        environment.push_back("XDG_RUNTIME_DIR=" + folderSeen);
        environment.push_back("ORU_QML_PROBE_REPORT=" + folderSeen + "/report");
        environment.push_back("ORU_QML_PROBE_INPUT=3");
        environment.insert(environment.end(), variables.begin(), variables.end());

        std::vector<std::string> arguments = words;
        arguments.insert(arguments.begin(), program);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        if (!mounts.empty()) {
            // Takes over (and closes) the read end.
            StartInPrivateMounts(argv.data(), envp.data(), commands[0], output, error, FolderDescriptor, mounts,
                                 workingDirectory);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // dup2 clears close-on-exec on the copy.
        posix_spawn_file_actions_adddup2(&actions, commands[0], 3);
        if (!workingDirectory.empty())
            posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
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
        if (posix_spawn(&_child, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
            _child = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        close(commands[0]);
    }

    ~QmlProbeRun()
    {
        if (_commands >= 0)
            close(_commands);
        if (_child > 0 && !_status) {
            kill(_child, SIGKILL);
            waitpid(_child, nullptr, 0);
        }
    }

    QmlProbeRun(const QmlProbeRun&) = delete;
    QmlProbeRun& operator=(const QmlProbeRun&) = delete;

    pid_t Pid() const { return _child; }
    bool Started() const { return _child > 0; }

    // The latest report; empty before the first.
    Report Read() const
    {
        Report report;
        std::ifstream file(_reportPath);
        std::string line;
        while (std::getline(file, line)) {
            const auto equals = line.find('=');
            if (equals != std::string::npos)
                report[line.substr(0, equals)] = Unescaped(line.substr(equals + 1));
        }
        return report;
    }

    // Polls the report every 10 ms until `done` holds, for up to `limit`; the last report read.
    Report WaitFor(const std::function<bool(const Report&)>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(10)) const
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        Report report = Read();
        while (!done(report) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            report = Read();
        }
        return report;
    }

    // A report after a command: the old one removed, the command sent, the new one awaited.
    Report Command(const std::string& line, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::remove(_reportPath.c_str());
        const std::string text = line + "\n";
        if (_commands < 0 || write(_commands, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return {};
        return WaitFor([](const Report& report) { return !report.empty(); }, limit);
    }

    Report Click(const std::string& name) { return Command("click " + name); }
    Report Key(const std::string& name, const std::string& key) { return Command("key " + name + " " + key); }
    // What the first shown window looks like now; a null image when it could not be taken.
    QImage Grab()
    {
        const std::string path = (_folder.Path() / "grab.png").string();
        std::remove(path.c_str());
        Command("grab " + _folderSeen + "/grab.png");
        return QImage(QString::fromStdString(path));
    }
    Report Drag(const std::string& name, int dx, int dy)
    {
        return Command("drag " + name + " " + std::to_string(dx) + " " + std::to_string(dy));
    }

    // The exit status once the program ended, waited for up to `limit`.
    std::optional<int> Wait(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        if (!_status && _child > 0)
            _status = Oru::Testing::WaitFor(_child, false, limit);
        return _status;
    }

    std::string Output() const { return Contents("output"); }
    std::string Error() const { return Contents("error"); }

private:
    // fork, then only system calls: the test process may have threads. A
    // set-up failure ends the child with 127 and its reason in the error file.
    void StartInPrivateMounts(char* const* argv, char* const* envp, int commands, const std::string& output,
                              const std::string& error, int folderDescriptor, const std::vector<BindMount>& mounts,
                              const std::string& workingDirectory)
    {
        // Every source above the child's targets (0 to 4), so that no dup2 below
        // overwrites one still to be copied or is a no-op that keeps close-on-exec.
        auto raised = [](int descriptor) {
            const int high = descriptor < 0 ? -1 : fcntl(descriptor, F_DUPFD_CLOEXEC, 10);
            if (descriptor >= 0)
                close(descriptor);
            return high;
        };
        const int input = raised(open("/dev/null", O_RDONLY | O_CLOEXEC));
        const int out = raised(open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const int err = raised(open(error.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const int folder = raised(open(_folder.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        commands = raised(commands);
        if (input >= 0 && out >= 0 && err >= 0 && folder >= 0 && commands >= 0) {
            const pid_t child = fork();
            if (child == 0) {
                dup2(input, STDIN_FILENO);
                dup2(out, STDOUT_FILENO);
                dup2(err, STDERR_FILENO);
                dup2(commands, 3);
                dup2(folder, folderDescriptor);
                setpgid(0, 0);
                struct sigaction defaults = {};
                defaults.sa_handler = SIG_DFL;
                for (int signal = 1; signal < NSIG; ++signal)
                    sigaction(signal, &defaults, nullptr);
                sigset_t none;
                sigemptyset(&none);
                sigprocmask(SIG_SETMASK, &none, nullptr);
                const char* failed = EnterPrivateMounts(mounts, workingDirectory);
                if (failed == nullptr)
                    execve(argv[0], argv, envp);
                const char* step = failed != nullptr ? failed : "execve";
                const char* reason = strerror(errno);
                (void)!write(STDERR_FILENO, step, strlen(step));
                (void)!write(STDERR_FILENO, ": ", 2);
                (void)!write(STDERR_FILENO, reason, strlen(reason));
                (void)!write(STDERR_FILENO, "\n", 1);
                _exit(127);
            }
            if (child > 0)
                _child = child;
        }
        for (const int descriptor : {input, out, err, folder, commands}) {
            if (descriptor >= 0)
                close(descriptor);
        }
    }

    static std::string Unescaped(const std::string& text)
    {
        std::string plain;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                const char next = text[++i];
                plain += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
            } else {
                plain += text[i];
            }
        }
        return plain;
    }

    std::string Contents(const char* name) const
    {
        std::ifstream file(_folder.Path() / name);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    TemporaryFolder _folder;
    // The folder as the program sees it.
    std::string _folderSeen;
    std::string _reportPath;
    int _commands = -1;
    pid_t _child = -1;
    std::optional<int> _status;
};

} // namespace Oru::Testing
