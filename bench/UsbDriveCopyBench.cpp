// The first USB drive's copy of a 200 MB archive onto a folder drive, against cp of the same file
// plus a sync of it, in the same run; with the peak resident size of the drive's copy.
#include "Oru/Quellan/Infrastructure/FileSystem/FirstUsbDrive.h"
#include "Oru/Wy/Core/Threading/PendingTaskFactory.h"
#include "Oru/Wy/Core/Threading/PendingTasks.h"
#include "Oru/Wy/Core/Threading/TimerFactory.h"
#include "Oru/Wy/Qt/Core/Files/FileFactory.h"
#include "Oru/Wy/Qt/Core/Files/IFile.h"
#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include "support/RecordingLoggerFactory.h"
#include "support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Times the drive class's copy and a plain cp with sync in turn, pass by pass, within one process.
// A single Setting holds the archive and the folder that plays the drive, and that folder is
// emptied before either copy. RunDrive pumps the Qt event loop until the copy's callback reports,
// so main has to create the QCoreApplication first; RunByHand simply blocks on a shell. The peak
// memory is read from the process's own status around RunDrive alone. A failed command or copy
// throws.
void Shell(const std::string& script)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromStdString(script)});
    // The -1 waits without a time limit; a shell that cannot be started makes the wait return
    // false and so throws like a nonzero exit.
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        throw std::runtime_error("failed: " + script);
}

// kB of a line of /proc/self/status.
long StatusKb(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string name;
    long value = 0;
    while (status >> name) {
        // The first word of a line carries the colon, as in "VmRSS:", so callers pass the key
        // without it. A key that is not found gives 0.
        if (name == key + ":") {
            status >> value;
            return value;
        }
        // Drops the rest of the line, so that the next word read is a key again and not a value or
        // its unit.
        status.ignore(4096, '\n');
    }
    return 0;
}

void ResetPeak()
{
    // Writing 5 makes Linux lower VmHWM to the current resident size. The temporary stream closes
    // at the end of the statement, so the reset is done on return.
    std::ofstream("/proc/self/clear_refs") << "5";
}

class Setting
{
public:
    Setting()
    {
        fs::create_directories(Drive());
        // 200 MB of random bytes, as incompressible as a packed archive.
        Shell("head -c 209715200 /dev/urandom > '" + Archive().string() + "'");
    }

    fs::path Media() const { return _folder.Path() / "media"; }
    fs::path Drive() const { return Media() / "KEY"; }
    // Lies beside the media folder, not in it, so Clear leaves it in place for the next pass.
    fs::path Archive() const { return _folder.Path() / "18-12-2026-01-02-03.tar.gz"; }

    // Empties the drive and writes back what earlier runs left dirty, so that each timed
    // copy starts from the same state.
    void Clear()
    {
        for (const auto& entry : fs::directory_iterator(Drive()))
            fs::remove_all(entry.path());
        Shell("sync");
    }

private:
    Oru::Testing::TemporaryFolder _folder{"oru-usb-copy-bench"};
};

Setting& Shared()
{
    // Built on the first call and kept, so the 200 MB are generated once and not per pass.
    static Setting setting;
    return setting;
}

double RunDrive(Setting& setting)
{
    Oru::Testing::RecordingLoggerFactory loggers(true);
    Oru::Wy::Core::TimerFactory timers;
    Oru::Wy::Core::PendingTaskFactory taskFactory(timers, loggers);
    Oru::Wy::Core::PendingTasks tasks(taskFactory, loggers);
    Oru::Wy::Qt::Core::ProcessFactory processes(tasks, loggers);
    Oru::Wy::Qt::Core::FileFactory files;
    Oru::Quellan::Infrastructure::FirstUsbDrive drive(files, loggers, processes, setting.Media().string() + "/");
    const auto archive = files.Create(setting.Archive().string(), false);
    std::optional<bool> copied;
    const auto start = Clock::now();
    drive.Copy({archive}, [&copied](bool passed) { copied = passed; });
    // The callback may run inside Copy, in which case the loop is skipped; otherwise each turn
    // sleeps until an event arrives.
    while (!copied)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!*copied)
        throw std::runtime_error("the drive's copy failed");
    // processEvents leaves deferred deletions pending, so they are delivered here, while the
    // factories above still exist and after the time was taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seconds;
}

double RunByHand(Setting& setting)
{
    const std::string target = (setting.Drive() / setting.Archive().filename()).string();
    const auto start = Clock::now();
    // Syncs the file and then its folder, so the new directory entry is written out too. The time
    // includes starting the shell.
    Shell("set -e; cp '" + setting.Archive().string() + "' '" + setting.Drive().string() + "'; sync '" + target +
          "' '" + setting.Drive().string() + "'");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void UsbDriveCopy(benchmark::State& state)
{
    Setting& setting = Shared();
    double tool = 0;
    double hand = 0;
    long peakAboveIdleKb = 0;
    for (auto _ : state) {
        setting.Clear();
        // Read before the copy, since the copy's share is the later peak minus this value.
        const long idle = StatusKb("VmRSS");
        ResetPeak();
        const double seconds = RunDrive(setting);
        peakAboveIdleKb = std::max(peakAboveIdleKb, StatusKb("VmHWM") - idle);
        tool += seconds;
        // Only the drive's copy counts as the benchmark's time; the copy by hand shows up in the
        // counters alone.
        state.SetIterationTime(seconds);
        setting.Clear();
        hand += RunByHand(setting);
    }
    state.counters["drive_s"] = tool / static_cast<double>(state.iterations());
    state.counters["hand_s"] = hand / static_cast<double>(state.iterations());
    // Above 1 the drive's copy is slower: totals of 15 s and 10 s give 1.5.
    state.counters["ratio"] = tool / hand;
    state.counters["peak_above_idle_MB"] = static_cast<double>(peakAboveIdleKb) / 1024.0;
}

BENCHMARK(UsbDriveCopy)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
