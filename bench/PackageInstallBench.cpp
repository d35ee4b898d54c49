// Installing a package whose data archive holds 200 MB of random bytes: the file method's copy and the package
// file's installation, against the same steps by hand in one sh -c, in the same run; with the peak of memory
// (the bench and every child) plus the use of /tmp above idle, sampled while each runs. As root the runs get a
// fresh tmpfs at /tmp of their own (a private mount namespace), and the package's folders lie beside the bench
// program, so that what lands in /tmp is only what the steps put there.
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

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#include <filesystem>
#include <fstream>
#include <cerrno>
#include <cstdio>
#include <cstring>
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

// kB resident of one process, 0 once it has ended.
long ResidentKb(const std::string& pid)
{
    std::ifstream status("/proc/" + pid + "/status");
    std::string name;
    long value = 0;
    while (status >> name) {
        if (name == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

// The resident kB of `pid` and of all its descendants.
long TreeKb(const std::string& pid)
{
    long total = ResidentKb(pid);
    DIR* const tasks = opendir(("/proc/" + pid + "/task").c_str());
    if (tasks == nullptr)
        return total;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream children("/proc/" + pid + "/task/" + task->d_name + "/children");
        std::string child;
        while (children >> child)
            total += TreeKb(child);
    }
    closedir(tasks);
    return total;
}

long TmpKb()
{
    struct statvfs status {};
    if (statvfs("/tmp", &status) != 0)
        return 0;
    return static_cast<long>((status.f_blocks - status.f_bfree) * status.f_frsize / 1024);
}

long UseKb()
{
    return TreeKb(std::to_string(getpid())) + TmpKb();
}

// The peak of UseKb above its value at construction, sampled every 5 ms until Stop.
class UseSampler
{
public:
    UseSampler() : _idle(UseKb()), _thread([this] {
        while (!_stop.load()) {
            _peak.store(std::max(_peak.load(), UseKb()));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    })
    {
    }
    ~UseSampler() { Stop(); }

    long Stop()
    {
        _stop.store(true);
        if (_thread.joinable())
            _thread.join();
        return std::max(0L, _peak.load() - _idle);
    }

private:
    const long _idle;
    std::atomic<long> _peak{0};
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

// Beside the bench program, so that the package's folders are not on /tmp.
fs::path FolderBesideProgram()
{
    std::string pattern = (fs::read_symlink("/proc/self/exe").parent_path() / "package-install-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create " + pattern);
    return pattern;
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

    ~Setting() { fs::remove_all(_root); }

    fs::path Root() const { return _root; }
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
    fs::path _root = FolderBesideProgram();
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
    long toolPeakKb = 0;
    long handPeakKb = 0;
    for (auto _ : state) {
        setting.Clear();
        double seconds = 0;
        {
            UseSampler sampler;
            seconds = RunTool(setting);
            toolPeakKb = std::max(toolPeakKb, sampler.Stop());
        }
        tool += seconds;
        state.SetIterationTime(seconds);
        setting.Clear();
        UseSampler sampler;
        hand += RunByHand(setting);
        handPeakKb = std::max(handPeakKb, sampler.Stop());
    }
    state.counters["tool_s"] = tool / static_cast<double>(state.iterations());
    state.counters["hand_s"] = hand / static_cast<double>(state.iterations());
    state.counters["ratio"] = tool / hand;
    // Memory of the bench and its children plus /tmp use, above idle.
    state.counters["tool_peak_MB"] = static_cast<double>(toolPeakKb) / 1024.0;
    state.counters["hand_peak_MB"] = static_cast<double>(handPeakKb) / 1024.0;
}

BENCHMARK(PackageInstall)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A /tmp of its own, so that the sampled use is the runs' alone.
    if (geteuid() == 0 && (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                           mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0))
        std::fprintf(stderr, "no private /tmp: %s; its use includes the machine's\n", std::strerror(errno));
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
