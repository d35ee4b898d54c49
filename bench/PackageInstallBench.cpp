// Installing a package whose data archive holds 200 MB of random bytes: the file method's copy and the package
// file's installation, against the same steps by hand in one sh -c, in the same run; with the peak resident size.
#include "Oru/Brelo/Infra/DownloadMethods/FileDownloadMethod.h"
#include "Oru/Brelo/Infra/Packages/BreloFile.h"
#include "Oru/Brelo/Infra/Packages/DownloadDirectory.h"
#include "Oru/Brelo/Infra/Packages/InstalledPackagesMetadata.h"
#include "Oru/Brelo/Infra/Packages/ShellScript.h"
#include "Oru/Brelo/Infra/Packages/TarFile.h"
#include "Oru/Wy/Core/Serialization/Json/JsonObjectsFactory.h"
#include "Oru/Wy/Qt/Core/Files/DirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/FileFactory.h"
#include "Oru/Wy/Qt/Core/Files/TextFileFactory.h"
#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include "support/NullPendingTasks.h"
#include "support/RecordingLoggerFactory.h"
#include "support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void Shell(const std::string& script)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromStdString(script)});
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
        if (name == key + ":") {
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

class Setting
{
public:
    Setting()
    {
        const fs::path stage = Root() / "stage";
        fs::create_directories(stage / "data");
        fs::create_directories(Source());
        std::ofstream(stage / "metadata.json")
            << "{\"name\":\"bench\",\"version\":\"1.0.0.0\",\"install_dir\":\"" << Install().string() << "\"}";
        std::ofstream(stage / "pre-install.sh") << "exit 0\n";
        std::ofstream(stage / "post-install.sh") << "exit 0\n";
        // Made by a child: 200 MB of random bytes, packed with gzip's fastest level.
        Shell("set -e; cd '" + stage.string() + "'; head -c 209715200 /dev/urandom > data/blob; "
              "tar -I 'gzip -1' -cf data.tar.gz -C data blob; rm data/blob; "
              "tar -I 'gzip -1' -cf '" + Package().string() + "' metadata.json pre-install.sh post-install.sh data.tar.gz");
    }

    fs::path Root() const { return _folder.Path(); }
    fs::path Source() const { return Root() / "usb"; }
    fs::path Package() const { return Source() / "bench.brelo"; }
    fs::path Brelo() const { return Root() / "brelo"; }
    fs::path Install() const { return Root() / "install"; }

    void Clear()
    {
        fs::remove_all(Brelo());
        fs::remove_all(Install());
        fs::remove_all(Root() / "records");
        fs::create_directories(Install());
    }

private:
    Oru::Testing::TemporaryFolder _folder{"oru-package-bench"};
};

Setting& Shared()
{
    static Setting setting;
    return setting;
}

double RunTool(Setting& setting)
{
    Oru::Testing::RecordingLoggerFactory loggers(true);
    Oru::Testing::NullPendingTasks tasks;
    Oru::Wy::Qt::Core::ProcessFactory processes(tasks, loggers);
    Oru::Wy::Qt::Core::FileFactory files;
    Oru::Wy::Qt::Core::TextFileFactory textFiles;
    Oru::Wy::Qt::Core::DirectoryFactory directories(files, loggers, processes);
    Oru::Wy::Core::JsonObjectsFactory objects;
    Oru::Brelo::ShellScriptFactory scripts(processes);
    Oru::Brelo::TarFileFactory archives(processes);
    Oru::Brelo::InstalledPackagesMetadata records(loggers, objects, textFiles, directories,
                                                  (setting.Root() / "records").string(),
                                                  (setting.Root() / "os-version.txt").string());
    const auto start = Clock::now();
    Oru::Brelo::DownloadDirectory downloads(directories, loggers, (setting.Brelo() / "download").string());
    Oru::Brelo::FileDownloadMethod method(files, loggers, downloads,
                                          QUrl::fromLocalFile(QString::fromStdString(setting.Source().string())));
    if (!method.Download(QStringLiteral("bench.brelo")))
        throw std::runtime_error("the file method failed");
    Oru::Brelo::BreloFile file(directories, textFiles, objects, scripts, archives, records, processes, loggers,
                               downloads.Path(QStringLiteral("bench.brelo")),
                               QString::fromStdString((setting.Brelo() / "work").string()));
    if (!file.Install())
        throw std::runtime_error("the installation failed");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seconds;
}

double RunByHand(Setting& setting)
{
    const std::string brelo = setting.Brelo().string();
    const auto start = Clock::now();
    Shell("set -e; mkdir -p '" + brelo + "/download' '" + brelo + "/work'; cp '" + setting.Package().string() +
          "' '" + brelo + "/download/'; cd '" + brelo + "/work'; zcat '" + brelo +
          "/download/bench.brelo' | tar xf -; sh pre-install.sh; cd '" + setting.Install().string() + "'; zcat '" +
          brelo + "/work/data.tar.gz' | tar xf -; sh '" + brelo + "/work/post-install.sh'; sync");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void PackageInstall(benchmark::State& state)
{
    Setting& setting = Shared();
    double tool = 0;
    double hand = 0;
    long peakAboveIdleKb = 0;
    for (auto _ : state) {
        setting.Clear();
        const long idle = StatusKb("VmRSS");
        ResetPeak();
        const double seconds = RunTool(setting);
        peakAboveIdleKb = std::max(peakAboveIdleKb, StatusKb("VmHWM") - idle);
        tool += seconds;
        state.SetIterationTime(seconds);
        setting.Clear();
        hand += RunByHand(setting);
    }
    state.counters["tool_s"] = tool / static_cast<double>(state.iterations());
    state.counters["hand_s"] = hand / static_cast<double>(state.iterations());
    state.counters["ratio"] = tool / hand;
    state.counters["peak_above_idle_MB"] = static_cast<double>(peakAboveIdleKb) / 1024.0;
}

BENCHMARK(PackageInstall)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
