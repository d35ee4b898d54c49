// The vorduc program as built, run on the libusb stand-in in a private mount namespace: its /tmp is a PrivateTmp holding the scenario, the control FIFO and the record of the reports written.
#pragma once

#include "support/SimulatedProgramRun.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace Oru::Testing {

using VorducReport = SimulatedReport;

// The /tmp of a VorducRun, made before the run that uses it.
struct VorducFolder
{
    explicit VorducFolder(const std::string& name) : tmp(name) {}

    PrivateTmp tmp;
};

class VorducRun : private VorducFolder, public SimulatedProgramRun
{
public:
    explicit VorducRun(const std::string& name) : VorducFolder(name), SimulatedProgramRun(tmp) {}

    // NAME=value for the program (and the stand-in) of the next Start.
    std::vector<std::string> environment;

    // `modules`: the stand-in's type letters (empty: its five default modules).
    // With `columns`, standard output is a pseudo-terminal of that width, where
    // the program's lines come out as they are written.
    void Start(const std::vector<std::string>& words, const std::string& modules = "",
               const std::string& scenario = "", int columns = 0)
    {
        // The program works in its /tmp, where the files it writes into the current folder land.
        std::vector<std::string> command{"-c", "cd /tmp && exec \"$0\" \"$@\"", ORU_VORDUC};
        command.insert(command.end(), words.begin(), words.end());
        SimulatedStart start;
        start.modules = modules;
        start.scenario = scenario;
        start.columns = columns;
        start.environment = environment;
        SimulatedProgramRun::Start("/bin/sh", command, start);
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

    std::optional<int> Finish(std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        return SimulatedProgramRun::Finish(limit);
    }

    // How the run ended, with its output and record, for failure messages.
    std::string Ending(const std::optional<int>& status)
    {
        std::ostringstream text;
        text << SimulatedProgramRun::Ending(status) << "\nrecord:\n";
        for (const std::string& line : Record())
            text << line.substr(0, 60) << '\n';
        return text.str();
    }
};

} // namespace Oru::Testing
