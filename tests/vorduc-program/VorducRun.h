// The vorduc program as built, run on the libusb stand-in in a private mount namespace: its /tmp is a test folder holding the scenario, the control FIFO and the record of the reports written.
#pragma once

#include "support/ChildProcess.h"
#include "support/PrivateMounts.h"
#include "support/TemporaryFolder.h"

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

namespace Oru::Testing {

// One report written to a module, from the stand-in's record.
struct VorducReport
{
    int module;
    std::vector<int> bytes;
};

class VorducRun
{
public:
    using Clock = std::chrono::steady_clock;

    explicit VorducRun(const std::string& name) : _folder(name), _tmp(_folder.Path() / "tmp")
    {
        std::filesystem::create_directories(_tmp);
    }

    ~VorducRun()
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

    VorducRun(const VorducRun&) = delete;
    VorducRun& operator=(const VorducRun&) = delete;

    // Seen by the program at "/tmp/<name>".
    std::filesystem::path Inside(const std::string& name) const { return _tmp / name; }

    // `modules`: the stand-in's type letters (empty: its five default modules).
    // With `columns`, standard output is a pseudo-terminal of that width, where
    // the program's lines come out as they are written.
    void Start(const std::vector<std::string>& words, const std::string& modules = "",
               const std::string& scenario = "", int columns = 0)
    {
        std::ofstream(Inside("scenario")) << scenario;
        PrivateRun run;
        run.mounts = {{_tmp.string(), "/tmp"}};
        const char* asan = std::getenv("ASAN_OPTIONS");
        run.environment = {std::string("LD_PRELOAD=") + ORU_SIMULATED_USB_PRELOAD,
                           "ORU_SIMULATED_SCENARIO=/tmp/scenario", "ORU_SIMULATED_FIFO=/tmp/fifo",
                           "ORU_SIMULATED_RECORD=/tmp/record",
                           // The stand-in comes before the sanitizer's runtime in the preloads.
                           std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                               "verify_asan_link_order=0"};
        if (!modules.empty())
            run.environment.push_back("ORU_SIMULATED_MODULES=" + modules);
        int input[2];
        int output[2] = {-1, -1};
        int error[2];
        ASSERT_EQ(0, pipe(input));
        ASSERT_EQ(0, pipe(error));
        if (columns > 0) {
            winsize size{};
            size.ws_col = static_cast<unsigned short>(columns);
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
        // The program works in its /tmp, where the files it writes into the current folder land.
        std::vector<std::string> command{"-c", "cd /tmp && exec \"$0\" \"$@\"", ORU_VORDUC};
        command.insert(command.end(), words.begin(), words.end());
        _child = Spawn(run.Program(), run.Words("/bin/sh", command), input[0], output[1], error[1]);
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

    const std::string& Output()
    {
        Collect();
        return _outputText;
    }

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

    static std::size_t Occurrences(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }

    std::vector<std::string> Record() const
    {
        std::ifstream file(Inside("record"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }

    // The reports written to the modules, in order.
    std::vector<VorducReport> Reports() const
    {
        std::vector<VorducReport> reports;
        for (const std::string& line : Record()) {
            std::istringstream words(line);
            std::string verb;
            VorducReport report{};
            if (!(words >> verb >> report.module) || verb != "out")
                continue;
            for (std::string hex; words >> hex;)
                report.bytes.push_back(std::stoi(hex, nullptr, 16));
            reports.push_back(std::move(report));
        }
        return reports;
    }

    // The reports of one module that begin with the bytes of `hex` ("01 04 01 32").
    std::vector<VorducReport> ReportsOf(int module, const std::string& hex) const
    {
        std::vector<VorducReport> found;
        for (const VorducReport& report : Reports()) {
            if (report.module == module && Begins(report, hex))
                found.push_back(report);
        }
        return found;
    }

    static bool Begins(const VorducReport& report, const std::string& hex)
    {
        std::istringstream words(hex);
        std::size_t index = 0;
        for (std::string byte; words >> byte; ++index) {
            if (index >= report.bytes.size() || report.bytes[index] != std::stoi(byte, nullptr, 16))
                return false;
        }
        return true;
    }

    bool WaitForReport(int module, const std::string& hex, std::size_t count = 1,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) const
    {
        return WaitUntil([&] { return ReportsOf(module, hex).size() >= count; }, limit);
    }

    // Until the module's notifications are on at `interval` milliseconds (its reader runs).
    bool WaitStarted(int module, int interval = 20) const
    {
        char hex[32];
        std::snprintf(hex, sizeof hex, "06 03 02 %02X %02X", interval & 0xFF, interval >> 8);
        return WaitForReport(module, hex);
    }

    // One action line through the stand-in's control FIFO.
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

    // The status once the program ended; none (and it is killed) after `limit`.
    std::optional<int> Finish(std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        std::optional<int> status;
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

    // How the run ended, with its output, for failure messages.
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
        text << "\nstandard output:\n" << _outputText << "\nstandard error:\n" << _errorText << "\nrecord:\n";
        for (const std::string& line : Record())
            text << line.substr(0, 60) << '\n';
        return text.str();
    }

    static bool Exited(const std::optional<int>& status, int code)
    {
        return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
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

    TemporaryFolder _folder;
    const std::filesystem::path _tmp;
    pid_t _child = -1;
    int _input = -1;
    int _output = -1;
    int _error = -1;
    std::string _outputText;
    std::string _errorText;
};

} // namespace Oru::Testing
