// The flash validation run: erase, pattern write, CRC and read-back per sector, with its job count.
#include "Tarnwick/Tarnwick.h"

#include "Oru/DevireController/Features/Flash.h"
#include "Oru/DevireController/Features/Jobs/IJob.h"
#include "Oru/Wy/Core/Crc16.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <algorithm>
#include <ios>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

namespace Oru::DevireController::Tools {

namespace {

using Features::IJob;

bool Succeeded(Features::JobStatus status)
{
    return status == Features::JobStatus::Success;
}

} // namespace

// Used when a run is given no first sector. Validate goes through the sectors in this order; they
// are not sorted.
const std::vector<uint16_t> Tarnwick::DefaultSectors{2, 247, 127, 22, 1, 246};

Tarnwick::Tarnwick(std::string name, Features::Flash& flash, uint16_t first, uint16_t last,
                   std::function<void()> finished, bool checkCrc, ILogger* logger)
    : _name(std::move(name)), _flash(flash), _finished(std::move(finished)), _logger(logger), _checkCrc(checkCrc)
{
    SetSectors(first, last);
    SetGradientData(PatternSize);
}

// A first sector of 0 makes the other constructor take the default sectors.
Tarnwick::Tarnwick(std::string name, Features::Flash& flash, std::function<void()> finished, bool checkCrc,
                   ILogger* logger)
    : Tarnwick(std::move(name), flash, 0, 0, std::move(finished), checkCrc, logger)
{
}

void Tarnwick::SetFailureReport(std::function<void(const std::string& text)> report)
{
    _failureReport = std::move(report);
}

// Counts the failure even when no report is set. It does not end the run: the callers still count
// the job as finished.
void Tarnwick::Fail(const std::string& text)
{
    ++_failures;
    if (_failureReport)
        _failureReport(text);
}

void Tarnwick::SetDefaultSectors()
{
    // The defaults go in front of sectors already listed, whereas a range is appended behind them.
    _sectors.insert(_sectors.begin(), DefaultSectors.begin(), DefaultSectors.end());
}

void Tarnwick::SetSectors(uint16_t first, uint16_t last)
{
    if (first == 0) {
        SetDefaultSectors();
        return;
    }
    // The loop counts in int, so that even a last sector of 65535 could not wrap the counter round
    // to 0. A first sector above the bound adds nothing.
    const int bound = std::min<int>(last, SectorCap);
    for (int sector = first; sector <= bound; ++sector)
        _sectors.push_back(static_cast<uint16_t>(sector));
}

void Tarnwick::SetGradientData(int size)
{
    // A smaller size would make the step 0, and the loop condition below would then hold for every
    // block.
    PRECONDITION(size >= 16);
    _data.assign(static_cast<std::size_t>(size), 0);
    // Each block repeats one byte, 17 higher than the block before. For 4096 bytes the step is
    // 256, and the 16 blocks run 0x00, 0x11, up to 0xFF. For 100 bytes the step is 6, the blocks
    // cover 96 bytes and the last 4 stay 0.
    const int step = size / 16;
    for (int block = 0; (block + 1) * step <= size; ++block)
        std::fill_n(_data.begin() + block * step, step, static_cast<uint8_t>(17 * block));
    // Worked out over the same bytes that are written, so it has to be renewed whenever the
    // pattern changes.
    if (_checkCrc)
        _expectedCrc = Oru::Wy::Core::Crc16().Value(_data.data(), static_cast<unsigned int>(_data.size()));
}

void Tarnwick::Validate()
{
    // Every job of the run is counted before the first one is queued, so that
    // no report can bring the count to zero while jobs are still to come.
    _pendingJobs = 1 + static_cast<int>(_sectors.size()) * JobsPerSector();
    // This erase is the extra 1 in the count above. Its report only lowers the count; its status
    // is not looked at.
    const std::shared_ptr<IJob> job = _flash.Erase(1, 1);
    PRECONDITION(job);
    // The direct connection runs the callback on the thread that emits the signal, without needing
    // an event loop there. The job is its own context object, so the connection ends with it.
    QObject::connect(job.get(), &IJob::Finished, job.get(), [this](JobStatus) { NotifyJobFinished(); },
                     Qt::DirectConnection);
    for (const uint16_t sector : _sectors)
        QueueSector(sector);
}

void Tarnwick::Validate(uint16_t sector)
{
    // Adds to the count instead of setting it, so a sector can join a run that still has jobs
    // pending.
    _pendingJobs += JobsPerSector();
    QueueSector(sector);
}

// The order of the jobs matters: erase, write, CRC, then read-back of what was written. Each
// sector gives four reports, or three without the CRC check, and JobsPerSector must return the
// same number or the count would miss zero.
void Tarnwick::QueueSector(uint16_t sector)
{
    const std::shared_ptr<IJob> job = _flash.Erase(sector, 1);
    PRECONDITION(job);
    QObject::connect(
        job.get(), &IJob::Finished, job.get(),
        [this, sector](JobStatus status) { ProgressErase("Erase", sector, status); }, Qt::DirectConnection);
    _flash.Write(_data.data(), static_cast<int>(_data.size()), sector, 0,
                 [this, sector](JobStatus status) { Progress("Write", sector, status); });
    // A failed CRC request reports nothing; the read queued behind it, which
    // always reports, then counts it as failed. Whichever comes first counts.
    const auto crcCounted = std::make_shared<std::atomic<bool>>(!_checkCrc);
    if (_checkCrc) {
        _flash.Crc(sector, [this, sector, crcCounted](uint16_t crc) {
            if (!crcCounted->exchange(true))
                CheckCrc(sector, crc);
        });
    }
    // The read's callback holds the buffer too, so it lives until the data has been compared.
    const auto buffer = std::make_shared<std::vector<uint8_t>>();
    _flash.Read(buffer, static_cast<int>(_data.size()), sector, 0,
                [this, sector, buffer, crcCounted](JobStatus status) {
                    // exchange returns the old value, so only one of the two callbacks counts the
                    // CRC job. Without the CRC check the flag starts as true and nothing is added
                    // here.
                    if (!crcCounted->exchange(true))
                        Progress("Crc", sector, JobStatus::Failure);
                    CheckRead(sector, *buffer, status);
                });
}

void Tarnwick::ProgressErase(const char* job, uint16_t sector, JobStatus status)
{
    ORU_LOG_DEBUG(_logger, _name << " Validating sector " << sector);
    Progress(job, sector, status);
}

void Tarnwick::Progress(const char* job, uint16_t sector, JobStatus status)
{
    if (Succeeded(status)) {
        ORU_LOG_TRACE(_logger, _name << ' ' << job << " job finished on sector: " << sector);
    } else {
        const std::string text = _name + ' ' + job + " job failed on sector: " + std::to_string(sector);
        ORU_LOG_ERROR(_logger, text);
        Fail(text);
    }
    // Must stay the last step, since the tool may be gone when it returns.
    NotifyJobFinished();
}

void Tarnwick::CheckCrc(uint16_t sector, uint16_t crc)
{
    if (crc == _expectedCrc) {
        ORU_LOG_TRACE(_logger, _name << " sector " << sector << " crc 0x" << std::hex << crc);
    } else {
        std::ostringstream text;
        // The hex format stays in force, so the expected value is printed in hexadecimal too,
        // while the sector before it is decimal.
        text << _name << " sector " << sector << " crc 0x" << std::hex << crc << " expected " << _expectedCrc;
        ORU_LOG_ERROR(_logger, text.str());
        Fail(text.str());
    }
    NotifyJobFinished();
}

void Tarnwick::CheckRead(uint16_t sector, const std::vector<uint8_t>& data, JobStatus status)
{
    // A failed read is reported as such without looking at its data. The vectors compare by length
    // as well, so a short read counts as a mismatch.
    if (!Succeeded(status) || data == _data) {
        Progress("Read", sector, status);
        return;
    }
    const std::string text = _name + " Read job finished on sector: " + std::to_string(sector) + ". " +
                             "Read data not equal to written data";
    ORU_LOG_ERROR(_logger, text);
    Fail(text);
    NotifyJobFinished();
}

void Tarnwick::NotifyJobFinished()
{
    // Only the report whose decrement reaches zero calls; the owner may
    // release the tool inside the call.
    if (_pendingJobs.fetch_sub(1) != 1)
        return;
    // The call runs on a local copy, because releasing the tool inside it would destroy the member
    // while it is still executing.
    const std::function<void()> finished = _finished;
    if (finished)
        finished();
}

} // namespace Oru::DevireController::Tools
