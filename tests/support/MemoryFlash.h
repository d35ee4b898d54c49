// A module's flash feature over flash memory held in the test: jobs run one per pass, failures scripted per job kind and sector.
#pragma once

#include "Oru/DevireController/Features/Flash.h"
#include "Oru/DevireController/Features/Jobs/IJob.h"
#include "Oru/Wy/Core/Crc16.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Oru::Testing {

// 256 sectors of 4096 bytes, all 0xFF until written. Submissions only queue
// a job; RunNext carries out the oldest one completely, as one write pass
// of the module does with the real feature, and reports it on the calling
// thread: progress for each packet (57 bytes of a write, 60 of a read, one
// per erased sector and per CRC), then the job's end. Jobs may submit
// further jobs from their reports. A failed packet ends its job with
// Failure and drops the packets behind it; a failed CRC request calls
// nothing, as a module that does not answer. Sectors outside the flash fail.
class MemoryFlash : public Oru::DevireController::Features::Flash
{
public:
    using JobStatus = Oru::DevireController::Features::JobStatus;
    using Bytes = std::vector<uint8_t>;

    enum class Kind
    {
        Erase,
        Write,
        Read,
        Crc,
    };

    static constexpr int SectorCount = 256;
    static constexpr int SectorSize = 4096;
    static constexpr uint8_t Erased = 0xFF;

    MemoryFlash() : _memory(std::size_t{SectorCount} * SectorSize, Erased) {}

    // The next `times` packets of `kind` that address `sector` fail.
    void Fail(Kind kind, uint16_t sector, int times = 1)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _faults[{kind, sector}] += times;
    }

    // Carries out the oldest job; false when none is queued.
    bool RunNext()
    {
        std::shared_ptr<Job> job;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_jobs.empty())
                return false;
            job = _jobs.front();
            _jobs.pop_front();
            _done.push_back(job->text);
        }
        job->run();
        return true;
    }

    // Runs jobs until none is left, at most `limit`: the number run.
    int RunAll(int limit = 100000)
    {
        int count = 0;
        while (count < limit && RunNext())
            ++count;
        return count;
    }

    // The jobs run so far, in order: "erase 1", "erase 1..255", "write 2", "read 3", "crc 4".
    std::vector<std::string> Jobs() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _done;
    }
    void ClearJobs()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _done.clear();
    }

    Bytes Sector(uint16_t sector) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        const auto begin = _memory.begin() + static_cast<std::ptrdiff_t>(sector) * SectorSize;
        return Bytes(begin, begin + SectorSize);
    }
    // Writes `bytes` from the start of `sector` on, directly.
    void Put(uint16_t sector, const Bytes& bytes)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        std::copy(bytes.begin(), bytes.end(), _memory.begin() + static_cast<std::ptrdiff_t>(sector) * SectorSize);
    }

    // --- The flash feature ---

    int GetJobCount() const override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return static_cast<int>(_jobs.size());
    }

    void OnProgress(const std::function<void(uint16_t, uint16_t)>& onProgress) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _progress = onProgress;
    }

    std::shared_ptr<Oru::DevireController::Features::IJob> Erase(uint16_t sector, uint8_t count) override
    {
        auto job = std::make_shared<Signals>();
        const std::string text =
            "erase " + std::to_string(sector) + (count == 1 ? "" : ".." + std::to_string(sector + count - 1));
        Queue(text, [this, job, sector, count] {
            JobStatus status = count == 0 ? JobStatus::Failure : JobStatus::Success;
            for (int i = 0; i < count && status == JobStatus::Success; ++i) {
                const int target = sector + i;
                if (!Take(Kind::Erase, target)) {
                    status = JobStatus::Failure;
                    break;
                }
                {
                    std::lock_guard<std::mutex> lock(_mutex);
                    std::fill_n(_memory.begin() + static_cast<std::ptrdiff_t>(target) * SectorSize, SectorSize, Erased);
                }
                Report(static_cast<uint16_t>(target), 0);
            }
            emit job->Finished(status);
        });
        return job;
    }

    void Write(const void* data, int size, uint16_t sector, uint16_t offset,
               const std::function<void(JobStatus)>& finished) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        Bytes copy(bytes, bytes + size);
        Queue("write " + std::to_string(sector), [this, copy = std::move(copy), sector, offset, finished] {
            JobStatus status = JobStatus::Success;
            for (std::size_t at = 0; at < copy.size(); at += 57) {
                const std::size_t length = std::min<std::size_t>(57, copy.size() - at);
                const long address = static_cast<long>(sector) * SectorSize + offset + static_cast<long>(at);
                if (!Take(Kind::Write, sector) || address + static_cast<long>(length) > long{SectorCount} * SectorSize) {
                    status = JobStatus::Failure;
                    break;
                }
                {
                    std::lock_guard<std::mutex> lock(_mutex);
                    std::copy_n(copy.begin() + static_cast<std::ptrdiff_t>(at), length, _memory.begin() + address);
                }
                Report(sector, static_cast<uint16_t>(offset + at));
            }
            if (finished)
                finished(status);
        });
    }

    void Read(const std::shared_ptr<std::vector<uint8_t>>& data, int size, uint16_t sector, uint16_t offset,
              const std::function<void(JobStatus)>& finished) override
    {
        Queue("read " + std::to_string(sector), [this, data, size, sector, offset, finished] {
            JobStatus status = JobStatus::Success;
            for (int at = 0; at < size; at += 60) {
                const int length = std::min(60, size - at);
                const long address = static_cast<long>(sector) * SectorSize + offset + at;
                if (!Take(Kind::Read, sector) || address + length > long{SectorCount} * SectorSize) {
                    status = JobStatus::Failure;
                    break;
                }
                {
                    std::lock_guard<std::mutex> lock(_mutex);
                    data->insert(data->end(), _memory.begin() + address, _memory.begin() + address + length);
                }
                Report(sector, static_cast<uint16_t>(offset + at));
            }
            if (finished)
                finished(status);
        });
    }

    void Crc(uint16_t sector, const std::function<void(uint16_t)>& crc) override
    {
        Queue("crc " + std::to_string(sector), [this, sector, crc] {
            if (!Take(Kind::Crc, sector))
                return;
            uint16_t value = 0;
            {
                std::lock_guard<std::mutex> lock(_mutex);
                value = Oru::Wy::Core::Crc16().Value(&_memory[static_cast<std::size_t>(sector) * SectorSize], SectorSize);
            }
            if (crc)
                crc(value);
            Report(sector, 0);
        });
    }

private:
    // The job object an erase returns; it only carries the Finished signal.
    class Signals : public Oru::DevireController::Features::IJob
    {
    public:
        bool IsDone() const override { return false; }
        void Process(Oru::DevireController::Communication::ICommunicationProtocol&,
                     std::vector<std::future<void>>&) override
        {
        }
    };

    struct Job
    {
        std::string text;
        std::function<void()> run;
    };

    void Queue(std::string text, std::function<void()> run)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _jobs.push_back(std::make_shared<Job>(Job{std::move(text), std::move(run)}));
    }

    // Whether the packet at `sector` goes through: inside the flash and not scripted to fail.
    bool Take(Kind kind, int sector)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (sector < 0 || sector >= SectorCount)
            return false;
        const auto found = _faults.find({kind, sector});
        if (found == _faults.end() || found->second == 0)
            return true;
        --found->second;
        return false;
    }

    void Report(uint16_t sector, uint16_t offset)
    {
        std::function<void(uint16_t, uint16_t)> progress;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            progress = _progress;
        }
        if (progress)
            progress(sector, offset);
    }

    // Guards everything below; never held while a job reports.
    mutable std::mutex _mutex;
    Bytes _memory;
    std::deque<std::shared_ptr<Job>> _jobs;
    std::vector<std::string> _done;
    std::map<std::pair<Kind, int>, int> _faults;
    std::function<void(uint16_t, uint16_t)> _progress;
};

} // namespace Oru::Testing
