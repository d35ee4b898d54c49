// The OLED pack flashing program: one flashing tool per ready module with a flash, time-outs for the start and the end.
#pragma once

#include "Common/Application.h"

#include "Skivel/Skivel.h"
#include "Skivel/SkivelProgress.h"

#include "Oru/ResourcesLibrary/SkivelPack/SkivelPack.h"
#include "Oru/Wy/Core/System/AutoResetEvent.h"
#include "Oru/Wy/Core/System/Mutex.h"
#include "Oru/Wy/Qt/Core/Files/ITextFileFactory.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <future>
#include <map>
#include <memory>
#include <string>

namespace Oru::DevireController::Sample {

// Expects three modules with a flash: stops once three tools have finished.
// Two time-outs of 3 seconds run on threads of their own: the module
// detection, started by Initialize, stops the program with exit code -2 when
// fewer than three modules became ready; the exiting time-out, started once
// by the first Stop, ends the process with status 254 (-2) when fewer than
// three modules were disconnected by then.
//
// Threads: the tools' reports (finished callbacks, progress) come from the
// modules' flash jobs, on the main loop or on the thread that calls Stop.
class SkivelApp : public Application
{
public:
    static constexpr int ExpectedModules = 3;
    static constexpr int TimeoutMilliseconds = 3000;
    static constexpr const char* HelpText =
        "Skivel oled.pack\noptions:\n"
        "  blink <0/1>       red led blinking\n"
        "  force             always write data\n"
        "  clear             clear oled flash\n"
        "  verbose           display each sector [true]\n"
        "  monitoring        display packet offset\n"
        "  dump              print flash content in hexadecimal\n"
        "  export            export flash content to files\n"
        "  sector <integer>  set first sector\n"
        "  count <integer>  set number of sectors\n";

    // `progressPath` is the progress file's path; `files` makes it (the
    // ProgressFile factory when null).
    SkivelApp(int argc, char** argv, std::string progressPath = Tools::SkivelProgress::DefaultPath,
              std::shared_ptr<Oru::Wy::Qt::Core::ITextFileFactory> files = nullptr);
    // Waits for the exiting time-out (which may end the process), then for
    // the detection time-out, which no longer acts.
    ~SkivelApp() override;

    void LoadPack();
    void LoadBmp();
    // One line on standard error: `what`, then why the file at `path` cannot be read
    // (it cannot be opened, is no regular file, or the innermost text of `error`).
    static void ReportUnreadable(const std::string& what, const std::string& path, const std::exception& error);
    uint16_t IconsSector() const;

    // Threads: any.
    void AddPendingJob(const std::string& id, const std::shared_ptr<Tools::Skivel>& tool) ORU_EXCLUDES(_mutex);
    // Threads: any.
    void RemovePendingJob(const std::string& id) ORU_EXCLUDES(_mutex);
    void SetFullscreen(Module& module);
    void StartBlinking(Module& module);
    void StartModuleDetectionTimeout() ORU_EXCLUDES(_timeoutMutex);
    // The first call starts the task; later ones do nothing.
    // Threads: any.
    void StartExitingTimeout() ORU_EXCLUDES(_timeoutMutex);
    // Threads: detection task.
    void OnModuleDetectionTimeout() ORU_EXCLUDES(_timeoutMutex);
    // Threads: exiting task.
    void OnExitingTimeout();

protected:
    int Parse(int argc, char** argv) override;
    int Initialize() override;
    void Banner() override;
    void ShowHelp() override;
    void Started() override {}
    void Stopping() override;
    void Idle() override;
    bool OnConnected(const std::shared_ptr<Module>& module) override;
    void OnReady(Module& module) override;
    void OnDisconnected(Module& module) override;

    // The finished callback of the tool of `module`.
    void OnFinished(Module& module, Features::JobStatus status);

    // Running tools by module id; an entry keeps its tool alive.
    std::map<std::string, std::shared_ptr<Tools::Skivel>> _pendingJobs ORU_GUARDED_BY(_mutex);
    // Guards the pending jobs and the tools they replaced.
    mutable Oru::Wy::Core::Mutex _mutex;
    std::string _packPath;
    std::string _bitmapPath;
    Oru::ResourcesLibrary::SkivelPack _pack;
    std::shared_ptr<Oru::Wy::Qt::Core::ITextFileFactory> _files;
    // Nothing sets it: each time-out waits its whole time.
    Oru::Wy::Core::AutoResetEvent _event;
    // Guards the futures, the started flag and the destroying flag: Stop may
    // come from the main loop and the detection task at once.
    Oru::Wy::Core::Mutex _timeoutMutex;
    std::future<void> _detectionTimeout ORU_GUARDED_BY(_timeoutMutex);
    std::future<void> _exitingTimeout ORU_GUARDED_BY(_timeoutMutex);
    bool _exitingStarted ORU_GUARDED_BY(_timeoutMutex) = false;
    // Set first by the destructor: the detection task then does nothing.
    bool _destroying ORU_GUARDED_BY(_timeoutMutex) = false;
    std::atomic<int> _finishedCount{0};
    std::atomic<int> _readyCount{0};
    std::atomic<int> _disconnectedCount{0};
    uint16_t _sector = 0;
    uint16_t _count = 0;
    bool _blink = true;
    bool _clear = false;
    bool _force = false;
    bool _verbose = true;
    bool _monitoring = false;
    bool _export = false;
    bool _dump = false;
    // The verbose reporter; holds the last progress sector of all modules.
    Tools::SkivelProgress _progress;

private:
    // Tools replaced by a second ready event of their module: kept until the
    // program ends, since their queued jobs still report to them.
    std::vector<std::shared_ptr<Tools::Skivel>> _replacedJobs ORU_GUARDED_BY(_mutex);
};

} // namespace Oru::DevireController::Sample
