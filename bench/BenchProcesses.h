// The benches' shell runs, their reading of a process's memory from /proc, and the main of the
// benches that need a Qt event loop.
#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <fstream>
#include <stdexcept>
#include <string>

namespace Oru::Bench {

// Runs `script` with sh -c to its end, its errors shown; throws when it fails.
inline void Shell(const std::string& script)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromStdString(script)});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        throw std::runtime_error("failed: " + script);
}

// kB of the line `key` ("VmRSS", "VmHWM") of /proc/<pid>/status; 0 once the process has ended.
// `pid` may be "self".
inline long StatusKb(const std::string& pid, const std::string& key)
{
    std::ifstream status("/proc/" + pid + "/status");
    std::string name;
    long value = 0;
    while (status >> name) {
        if (name == key + ":") {
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

// Runs the registered benchmarks inside a QCoreApplication.
inline int RunQtBenchmarks(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace Oru::Bench
