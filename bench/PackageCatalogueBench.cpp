// Merging a package catalogue of 1,000 to 100,000 entries into the repository and looking one package up, as
// "version NAME --available" does, with the real JSON reader and packages; and the built brelo on such a
// catalogue from a folder source, run in a private mount namespace (as root).
#include "BenchProcesses.h"

#include "Oru/Brelo/Infra/Packages/DownloadDirectory.h"
#include "Oru/Brelo/Infra/Packages/IPackage.h"
#include "Oru/Brelo/Infra/Packages/Package.h"
#include "Oru/Brelo/Infra/Packages/PackageRepository.h"
#include "Oru/Wy/Core/Serialization/Json/JsonObjectsFactory.h"
#include "Oru/Wy/Qt/Core/Files/DirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/FileFactory.h"
#include "Oru/Wy/Qt/Core/Files/TextFileFactory.h"

#include "support/FakeBreloFile.h"
#include "support/FakeDownloadMethod.h"
#include "support/FakeInstalledPackagesMetadata.h"
#include "support/PrivateMounts.h"
#include "support/RecordingLoggerFactory.h"
#include "support/RecordingProcessFactory.h"
#include "support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

// Builds a JSON array of count entries, each with a name, a file and a version taken from its
// index: entry 5 is p5, p5.brelo, 1.0.5. Both benchmarks look up p5, so count must be at least 6;
// a count of 0 gives "[]".
std::string Catalogue(int count)
{
    std::string text = "[";
    for (int index = 0; index < count; ++index) {
        const std::string name = "p" + std::to_string(index);
        // The comma goes before every entry but the first, since JSON allows none after the last.
        text += std::string(index == 0 ? "" : ",") + "{\"name\":\"" + name + "\",\"file\":\"" + name +
                ".brelo\",\"version\":\"1.0." + std::to_string(index) + "\"}";
    }
    return text + "]";
}

// Times the merge and one lookup in memory; the factories and the catalogue text are made once,
// outside the timed loop.
void CatalogueSync(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Oru::Testing::TemporaryFolder folder{"oru-catalogue-bench"};
    Oru::Testing::RecordingLoggerFactory loggers(true);
    Oru::Testing::RecordingProcessFactory processes;
    Oru::Wy::Qt::Core::FileFactory files;
    Oru::Wy::Qt::Core::TextFileFactory textFiles;
    Oru::Wy::Qt::Core::DirectoryFactory directories(files, loggers, processes);
    Oru::Wy::Core::JsonObjectsFactory objects;
    Oru::Brelo::DownloadDirectory downloads(directories, (folder.Path() / "download").string());
    // Given the same folder as the DownloadDirectory above; the two paths must stay equal.
    auto method = std::make_shared<Oru::Testing::FakeDownloadMethod>(folder.Path() / "download");
    method->contents["repository.json"] = Catalogue(count);
    Oru::Testing::FakeBreloFileFactory breloFiles;
    Oru::Brelo::PackageFactory packages(method, breloFiles, downloads, loggers);
    Oru::Testing::FakeInstalledPackagesMetadata installed;
    // An installed name that no catalogue entry has, so p5 can only come from the catalogue.
    installed.records = {R"({"name":"oru-velmos","install_dir":"/media/os-update","version":"3.1.0.7"})"};
    for (auto _ : state) {
        // A new repository in every iteration, so no pass finds the entries merged by the one
        // before.
        Oru::Brelo::PackageRepository repository(*method, downloads, breloFiles, packages, installed, objects,
                                                 textFiles, loggers);
        repository.ClearItems();
        repository.DetectInstalled();
        repository.Sync();
        const auto package = repository.Find(QStringLiteral("p5"));
        // Stops the run, as the time of a failed lookup would mean nothing.
        if (!package || !package->IsAvailable())
            throw std::runtime_error("p5 not found");
        benchmark::DoNotOptimize(package->AvailableVersion());
    }
    // Complexity() fits the growth of the time against this number.
    state.SetComplexityN(count);
}

// Runs at 1,000, 10,000 and 100,000 entries.
BENCHMARK(CatalogueSync)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

// The whole program on a 100,000-entry catalogue, from the SD card's folder source; skipped when not root.
void VersionAvailableProgram(benchmark::State& state)
{
    if (geteuid() != 0) {
        state.SkipWithError("needs root for a private mount namespace");
        return;
    }
    // The program's /tmp, a fresh tmpfs as on a real machine.
    const Oru::Testing::PrivateTmp folder{"oru-catalogue-program"};
    const fs::path root = folder.Path();
    // The folder becomes the program's /tmp, so bin and source are seen there as /tmp/bin and
    // /tmp/source.
    for (const char* name : {"bin", "source", "media/sdcard/brelo", "var-upper/brelo", "var-work"})
        fs::create_directories(root / name);
    // A ping that fails at once, so that looking it up through PATH never reaches the network.
    std::ofstream(root / "bin" / "ping") << "#!/bin/sh\nexit 1\n";
    // A file made by ofstream has no execute right, which the stub needs.
    fs::permissions(root / "bin" / "ping", fs::perms::owner_all);
    std::ofstream(root / "source" / "repository.json") << Catalogue(static_cast<int>(state.range(0)));
    // The address is the one seen inside the mounts, not the path under root.
    std::ofstream(root / "media" / "sdcard" / "brelo" / "uris.json")
        << "{\"version\": \"9.0\", \"values\": [\"file:///tmp/source\"]}\n";
    // Writes to /var land in var-upper, which outlives a run, so the iterations share them. An
    // overlay needs its upper and work folders on one file system; here both are under root.
    const std::vector<Oru::Testing::BindMount> mounts{
        Oru::Testing::OverlayMount("/var", (root / "var-upper").string(), (root / "var-work").string()),
        {(root / "media").string(), "/media"},
        folder.Mount()};
    // /tmp/bin comes first, so the stub hides the system's ping.
    const std::vector<std::string> environment{"PATH=/tmp/bin:/usr/bin:/bin", "LANG=C.UTF-8"};
    for (auto _ : state) {
        const auto run = Oru::Testing::RunWithPrivateMounts(ORU_BRELO_PROGRAM, {"version", "p5", "--available"},
                                                            mounts, std::string(), std::chrono::seconds(600),
                                                            environment);
        // Entry 5 carries version 1.0.5; the whole output must match, newline included.
        if (run.output != "1.0.5\n")
            throw std::runtime_error("unexpected answer: " + run.output + run.error);
    }
}

// Three fixed iterations, each a whole run of the program including its start.
BENCHMARK(VersionAvailableProgram)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

// A new thread starts in its creator's mount namespace, so the order of the two calls matters.
int main(int argc, char** argv)
{
    // Before any thread: the PrivateTmp's tmpfs is this process's alone.
    Oru::Testing::EnterTestMountNamespace();
    return Oru::Bench::RunQtBenchmarks(argc, argv);
}
