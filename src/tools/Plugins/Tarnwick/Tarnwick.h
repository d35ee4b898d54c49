// The flash validation tool: writes a test pattern into flash sectors of one module and checks it back.
#pragma once

#include "Oru/DevireController/Features/Jobs/JobStatus.h"
#include "Oru/DevireController/ILogger.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Oru::DevireController::Features {
class Flash;
}

namespace Oru::DevireController::Tools {

// Validate queues everything as flash jobs: the erase of sector 1, then per
// sector an erase, a write of the pattern, optionally a CRC request, and a
// read compared with the pattern. The jobs report later, on the thread that
// drives the module's write passes; failures are logged, counted and handed
// to the failure report with the text of their log line. The finished
// function runs exactly once, after the last job of the run has reported,
// as the last thing the tool does, so the owner may release the tool from
// inside it. Until then the tool must stay alive.
class Tarnwick : public QObject
{
public:
    using JobStatus = Features::JobStatus;

    static constexpr int PatternSize = 4096;
    // The default sectors, in the order they are validated.
    static const std::vector<uint16_t> DefaultSectors;
    // Sectors above it are never validated.
    static constexpr uint16_t SectorCap = 256;

    // Validates the sectors `first` to `last` (capped at 256); `first` 0 selects
    // the default sectors. `flash` must outlive the tool; `logger` may be null.
    Tarnwick(std::string name, Features::Flash& flash, uint16_t first, uint16_t last, std::function<void()> finished,
             bool checkCrc, ILogger* logger);
    Tarnwick(std::string name, Features::Flash& flash, std::function<void()> finished, bool checkCrc, ILogger* logger);
    Tarnwick(const Tarnwick&) = delete;
    Tarnwick& operator=(const Tarnwick&) = delete;

    // Gets the text of each failure (a failed job, a CRC or data mismatch) as
    // its log line has it; called on the reporting thread. Set before Validate.
    void SetFailureReport(std::function<void(const std::string& text)> report);
    // The failures reported so far.
    // Threads: any.
    int Failures() const { return _failures.load(); }

    // Puts the default sectors in front of the list.
    void SetDefaultSectors();
    void SetSectors(uint16_t first, uint16_t last);
    // The pattern: 16 blocks of size / 16 bytes, block k holding 17 * k; its
    // CRC becomes the expected one when CRCs are checked. `size` >= 16.
    void SetGradientData(int size);

    // Queues the whole run; once per tool.
    void Validate();
    // Queues the jobs of one sector, counted before the first is queued.
    void Validate(uint16_t sector);

    const std::vector<uint16_t>& Sectors() const { return _sectors; }
    const std::vector<uint8_t>& Pattern() const { return _data; }
    uint16_t ExpectedCrc() const { return _expectedCrc; }
    // The jobs queued for one sector.
    int JobsPerSector() const { return _checkCrc ? 4 : 3; }

    void ProgressErase(const char* job, uint16_t sector, JobStatus status);
    void Progress(const char* job, uint16_t sector, JobStatus status);
    // Counts one reported job; the last one calls a copy of the finished function.
    void NotifyJobFinished();

private:
    void QueueSector(uint16_t sector);
    void CheckCrc(uint16_t sector, uint16_t crc);
    void CheckRead(uint16_t sector, const std::vector<uint8_t>& data, JobStatus status);
    void Fail(const std::string& text);

    const std::string _name;
    Features::Flash& _flash;
    std::vector<uint16_t> _sectors;
    // Atomic: set before the jobs are queued, counted down by their reports.
    std::atomic<int> _pendingJobs{0};
    std::vector<uint8_t> _data;
    const std::function<void()> _finished;
    ILogger* const _logger;
    uint16_t _expectedCrc = 0;
    const bool _checkCrc;
    std::function<void(const std::string&)> _failureReport;
    // Atomic: counted by the reports, read by the owner.
    std::atomic<int> _failures{0};
};

} // namespace Oru::DevireController::Tools
