// A program as built, run with the libusb stand-in preloaded in a private mount namespace whose /tmp is a PrivateTmp holding the stand-in's scenario, control FIFO and record.
#pragma once

#include "support/ChildProcess.h"
#include "support/Preload.h"
#include "support/PrivateMounts.h"
#include "support/TextFiles.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifndef ORU_SIMULATED_USB_PRELOAD
#error "ORU_SIMULATED_USB_PRELOAD must name the stand-in's module (the OruSimulatedUsbPreload target's file)"
#endif

namespace Oru::Testing {

// The program's environment entries that preload the stand-in with its files
// in /tmp. `modules`: the stand-in's type letters (empty: its five default modules).
inline std::vector<std::string> SimulatedUsbEnvironment(const std::string& modules = "")
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> environment = PreloadEnvironment(ORU_SIMULATED_USB_PRELOAD);
    environment.insert(environment.end(), {"ORU_SIMULATED_SCENARIO=/tmp/scenario", "ORU_SIMULATED_FIFO=/tmp/fifo",
                                         "ORU_SIMULATED_RECORD=/tmp/record",
                                         // The stand-in comes before the sanitizer's runtime in the preloads.
                                           std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                                               "verify_asan_link_order=0"});
    if (!modules.empty())
        environment.push_back("ORU_SIMULATED_MODULES=" + modules);
    return environment;
}

// An environment entry for the stand-in: the program's sleeps of a second or
// more last 20 ms per second (SimulatedUsb/SleepScale.cpp), for a test of a wait
// of many seconds that the program makes in whole seconds.
inline const std::string ShortSeconds = "ORU_SIMULATED_SECOND_MS=20";

// Before a run in `tmp` (the program's /tmp): the scenario written, the record
// and control FIFO of an earlier run removed.
inline void PrepareSimulatedUsb(const std::filesystem::path& tmp, const std::string& scenario)
{
    std::filesystem::create_directories(tmp);
    std::filesystem::remove(tmp / "record");
    std::filesystem::remove(tmp / "fifo");
    std::ofstream(tmp / "scenario") << scenario;
}

// One report written to a module, from the stand-in's record.
struct SimulatedReport
{
    int module;
    std::vector<int> bytes;
};

// The "out" lines of a record as reports, in order.
inline std::vector<SimulatedReport> SimulatedReports(const std::vector<std::string>& record)
{
    std::vector<SimulatedReport> reports;
    for (const std::string& line : record) {
        std::istringstream words(line);
        std::string verb;
        SimulatedReport report{};
        if (!(words >> verb >> report.module) || verb != "out")
            continue;
        for (std::string hex; words >> hex;)
            report.bytes.push_back(std::stoi(hex, nullptr, 16));
        reports.push_back(std::move(report));
    }
    return reports;
}

// How a run should be started beside its program and words.
struct SimulatedStart
{
    // The stand-in's type letters (empty: its five default modules).
    std::string modules;
    std::string scenario;
    // A loopback of its own (see PrivateRun).
    bool privateNetwork = false;
    // NAME=value, for the program only.
    std::vector<std::string> environment;
    // When above 0, standard output is a pseudo-terminal of that width, where
    // the program's lines come out as they are written.
    int columns = 0;
};

// A program started in the background, its standard input a pipe the test
// writes keys to, its output collected as it comes; killed at the latest at
// the end of the run's scope.
class SimulatedProgramRun
{
public:
    using Clock = std::chrono::steady_clock;

    // The program's /tmp is `tmp`, which outlives the run (runs may share one).
    explicit SimulatedProgramRun(const PrivateTmp& tmp) : _privateTmp(tmp), _tmp(tmp.Path()) {}

    ~SimulatedProgramRun()
    {
        if (_child > 0) {
            kill(_child, SIGKILL);
            waitpid(_child, nullptr, 0);
        }
        for (const int fd : {_input, _output, _error}) {
            if (fd >= 0)
                close(fd);
        }
    }

    SimulatedProgramRun(const SimulatedProgramRun&) = delete;
    SimulatedProgramRun& operator=(const SimulatedProgramRun&) = delete;

    // Seen by the program at "/tmp/<name>".
    std::filesystem::path Inside(const std::string& name) const { return _tmp / name; }

    void Start(const std::string& program, const std::vector<std::string>& words, const SimulatedStart& start)
    {
        PrepareSimulatedUsb(_tmp, start.scenario);
        PrivateRun run;
        run.mounts = {_privateTmp.Mount()};
        run.privateNetwork = start.privateNetwork;
        run.environment = SimulatedUsbEnvironment(start.modules);
        run.environment.insert(run.environment.end(), start.environment.begin(), start.environment.end());
        int input[2];
        int output[2] = {-1, -1};
        int error[2];
        ASSERT_EQ(0, pipe(input));
        ASSERT_EQ(0, pipe(error));
        if (start.columns > 0) {
            winsize size{};
            size.ws_col = static_cast<unsigned short>(start.columns);
            size.ws_row = 24;
            ASSERT_EQ(0, openpty(&output[0], &output[1], nullptr, nullptr, nullptr));
            ASSERT_EQ(0, ioctl(output[1], TIOCSWINSZ, &size));
            // Lines as written, without the terminal's carriage returns.
            termios mode{};
            ASSERT_EQ(0, tcgetattr(output[1], &mode));
            cfmakeraw(&mode);
            ASSERT_EQ(0, tcsetattr(output[1], TCSANOW, &mode));
        } else
            ASSERT_EQ(0, pipe(output));
        _child = Spawn(run.Program(), run.Words(program, words), input[0], output[1], error[1]);
        close(input[0]);
        close(output[1]);
        close(error[1]);
        _input = input[1];
        _output = output[0];
        _error = error[0];
        fcntl(_output, F_SETFL, O_NONBLOCK);
        fcntl(_error, F_SETFL, O_NONBLOCK);
        ASSERT_GT(_child, 0);
    }

    pid_t Pid() const { return _child; }

    // Standard output so far.
    const std::string& Output()
    {
        Collect();
        return _outputText;
    }

    // Standard error so far.
    const std::string& Error()
    {
        Collect();
        return _errorText;
    }

    // Until `text` is found in standard output (or, with `error`, standard error) `count` times.
    bool WaitForText(const std::string& text, bool error = false, std::size_t count = 1,
                     std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        return WaitUntil([&] { return Occurrences(error ? Error() : Output(), text) >= count; }, limit);
    }

    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        return WaitForText(text, false, 1, limit);
    }

    // The record's lines so far.
    std::vector<std::string> Record() const { return Lines(ReadFile(Inside("record"))); }

    // The reports written to the modules, in order.
    std::vector<SimulatedReport> Reports() const { return SimulatedReports(Record()); }

    // The number of record lines that start with `prefix`, from line `from` on.
    std::size_t Count(const std::string& prefix, std::size_t from = 0) const
    {
        const std::vector<std::string> lines = Record();
        std::size_t count = 0;
        for (std::size_t i = from; i < lines.size(); ++i)
            count += lines[i].rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    // Until the record holds a line starting with `prefix` after line `from`.
    bool WaitForRecord(const std::string& prefix, std::size_t from = 0,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) const
    {
        return WaitUntil([&] { return Count(prefix, from) > 0; }, limit);
    }

    // One action line through the stand-in's control FIFO, once the stand-in made it.
    void Fifo(const std::string& line) const
    {
        ASSERT_TRUE(WaitUntil(
            [&] {
                struct stat status{};
                return stat(Inside("fifo").c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
            },
            std::chrono::seconds(20)));
        const int fd = open(Inside("fifo").c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::string text = line + "\n";
        ASSERT_EQ(static_cast<ssize_t>(text.size()), write(fd, text.data(), text.size()));
        close(fd);
    }

    // Written to the program's standard input.
    void Keys(const std::string& keys) const
    {
        ASSERT_EQ(static_cast<ssize_t>(keys.size()), write(_input, keys.data(), keys.size()));
    }

    bool Running()
    {
        int raw = 0;
        if (_child <= 0 || waitpid(_child, &raw, WNOHANG) != 0) {
            _child = -1;
            _ended = raw;
            return false;
        }
        return true;
    }

    // The exit status once the program ended; none (and it is killed) after `limit`.
    std::optional<int> Finish(std::chrono::milliseconds limit)
    {
        std::optional<int> status = _ended;
        if (_child <= 0)
            return status;
        const auto deadline = Clock::now() + limit;
        while (!status && Clock::now() < deadline) {
            Collect();
            int raw = 0;
            if (waitpid(_child, &raw, WNOHANG) == _child)
                status = raw;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!status) {
            kill(_child, SIGKILL);
            waitpid(_child, nullptr, 0);
        }
        _child = -1;
        Collect();
        return status;
    }

    // "exited with N", or how it ended otherwise; with its standard output and error.
    std::string Ending(const std::optional<int>& status)
    {
        std::ostringstream text;
        if (!status)
            text << "still running";
        else if (WIFEXITED(*status))
            text << "exited with " << WEXITSTATUS(*status);
        else
            text << "killed by signal " << WTERMSIG(*status);
        Collect();
        return text.str() + "\nstandard output:\n" + _outputText + "\nstandard error:\n" + _errorText;
    }

    static bool Exited(const std::optional<int>& status, int code)
    {
        return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
    }

    static std::size_t Occurrences(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }

    static bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
    {
        const auto deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

private:
    void Collect()
    {
        char buffer[4096];
        for (const auto& [fd, text] : {std::pair<int, std::string*>{_output, &_outputText}, {_error, &_errorText}}) {
            if (fd < 0)
                continue;
            for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
                text->append(buffer, static_cast<std::size_t>(got));
        }
    }

    const PrivateTmp& _privateTmp;
    const std::filesystem::path _tmp;
    pid_t _child = -1;
    int _input = -1;
    int _output = -1;
    int _error = -1;
    // The status Running found.
    std::optional<int> _ended;
    std::string _outputText;
    std::string _errorText;
};

} // namespace Oru::Testing
