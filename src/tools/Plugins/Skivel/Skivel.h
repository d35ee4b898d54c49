// The OLED pack flashing tool: brings one module's OLED flash in line with an icon and screen pack.
#pragma once

#include "Oru/DevireController/Features/Jobs/JobStatus.h"
#include "Oru/DevireController/ILogger.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Oru::ResourcesLibrary {
class SkivelPack;
}

namespace Oru::DevireController::Features {
class Flash;
}

namespace Oru::DevireController::Tools {

// Every run queues its work as jobs on the module's flash feature; the jobs
// report later, on the thread that drives the module's write passes, and the
// tool must stay alive until the last report. Update, Write and Clear end by
// calling the finished function exactly once, as the last thing the tool
// does, so the owner may release the tool from inside it. Dump and Export
// report no end.
//
// Flash layout of a written pack: sector 1 the header sector (written last),
// the icon sectors from the first icons sector on, the screen sectors from
// sector 247 on.
class Skivel : public QObject
{
public:
    using JobStatus = Features::JobStatus;
    using Finished = std::function<void(JobStatus)>;

    static constexpr uint16_t SectorSize = 4096;
    static constexpr uint16_t HeaderSector = 1;
    static constexpr uint16_t FirstScreenSector = 247;
    static constexpr uint16_t LastSector = 255;
    // The bytes of the header that tell which pack a module holds: magic,
    // format and data versions, icons sector, icon and screen counts.
    static constexpr int HeaderIdentitySize = 24;

    // `flash` and `pack` must outlive the tool. `firstIconsSector` 0 or 1
    // takes the icons sector from the pack's header. `logger` may be null.
    Skivel(std::string name, Features::Flash& flash, const ResourcesLibrary::SkivelPack& pack, Finished finished,
           uint16_t firstIconsSector, ILogger* logger);
    Skivel(const Skivel&) = delete;
    Skivel& operator=(const Skivel&) = delete;

    // One of these runs per tool.
    // Writes the pack unless sector 1 already holds its header.
    void Update();
    // Writes the pack unconditionally.
    void Write();
    // Erases `count` sectors from `sector` on, in one job.
    void Clear(uint16_t sector, uint8_t count);
    // Writes one line per sector 1 to 255 to `out`: the sector, a colon and its bytes in hexadecimal.
    // `out` must outlive the reads.
    void Dump(std::ostream& out);
    // Saves sectors 1 to 255 into files of the working folder named after ExportFileName.
    void Export();

    // Completion accounting of a write run's sector jobs.
    void Progress(JobStatus status);
    void LogProgress(const char* job, uint16_t sector, JobStatus status);
    // Calls a copy of the finished function; touches nothing of the tool afterwards.
    void NotifyFinished(JobStatus status);

    // The parts of a write run.
    void WriteIcons();
    void WriteScreens();
    void Write(uint16_t sector, const std::vector<uint8_t>& data);
    void WriteMetadataSector();

    // The sector where the icons go.
    uint16_t IconsSector() const;
    // The file an export writes for `sector`: the name (its '/', NUL and
    // leading '.' replaced by '_'), "-sector", the sector and ".raw".
    std::string ExportFileName(uint16_t sector) const;

private:
    void OnHeaderRead(const std::vector<uint8_t>& data, JobStatus status);
    void OnHeaderErased(JobStatus status);
    // Queues the reads of sectors 1 to 255, each handed to `sector` when it succeeds.
    void ReadAll(const std::function<void(uint16_t sector, const std::vector<uint8_t>& data)>& sector);

    ILogger* const _logger;
    // Atomic: set by the report of one job, read by the reports of later ones.
    std::atomic<bool> _failed{false};
    const std::string _name;
    Features::Flash& _flash;
    const ResourcesLibrary::SkivelPack& _pack;
    const Finished _finished;
    const uint16_t _firstIconsSector;
    int _headerReads = 0;
    // Atomic: set before a write run's sector jobs are queued, counted down by their reports.
    std::atomic<int> _pendingJobs{0};
};

} // namespace Oru::DevireController::Tools
