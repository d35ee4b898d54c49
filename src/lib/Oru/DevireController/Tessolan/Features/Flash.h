// The Tessolan module's flash feature: a queue of flash jobs driven one packet per write pass.
#pragma once

#include "Oru/DevireController/Features/Flash.h"
#include "Oru/DevireController/Features/Jobs/IJob.h"
#include "Oru/DevireController/ILogger.h"
#include "Oru/Wy/Core/System/ConcurrentQueue.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace Oru::DevireController::Features {
class ICommandProtocolFactory;
}

namespace Oru::DevireController::Tessolan::Features {

// Submissions (Write, Read, Crc, Erase, OnProgress, GetJobCount) may come
// from any thread, also from inside a job's callbacks: they only append to
// the job queue, under its lock. The module's write pass calls
// WriteModified, which takes the next job when the current one is done and
// lets it send one packet; the packet's acknowledgement, the progress and
// the completion then run on the thread that waits for the pass's futures.
// Stopping the module leaves the jobs queued; destroying the feature drops
// them without a report.
class Flash : public DevireController::Features::Flash
{
    Q_OBJECT

public:
    using IJob = DevireController::Features::IJob;
    using JobStatus = DevireController::Features::JobStatus;
    using ICommandProtocolFactory = DevireController::Features::ICommandProtocolFactory;
    using ProgressFunction = std::function<void(uint16_t sector, uint16_t offset)>;

    // `factory` makes the command objects of every job and must outlive the
    // feature; `logger` may be null.
    // Threads: main, bus.
    Flash(ICommandProtocolFactory& factory, ILogger* logger);
    ~Flash() override;

    // One write pass: the current job, or the next one once it is done, sends
    // at most one packet through `protocol` and appends its future.
    // Threads: main.
    void WriteModified(Communication::ICommunicationProtocol& protocol,
                       std::vector<std::future<void>>& futures) override;

    // The jobs that have not started; the one being carried out is not counted.
    // Threads: any.
    int GetJobCount() const override;
    // Threads: any.
    void OnProgress(const ProgressFunction& onProgress) override;
    // Threads: any.
    std::shared_ptr<IJob> Erase(uint16_t sector, uint8_t count) override;
    // Threads: any.
    void Write(const void* data, int size, uint16_t sector, uint16_t offset,
               const std::function<void(JobStatus)>& finished) override;
    // Threads: any.
    void Read(const std::shared_ptr<std::vector<uint8_t>>& data, int size, uint16_t sector, uint16_t offset,
              const std::function<void(JobStatus)>& finished) override;
    // Threads: any.
    void Crc(uint16_t sector, const std::function<void(uint16_t)>& crc) override;

    // Queues `job` with its progress (when a progress function is set now)
    // and `finished` (unless empty) connected. An empty job throws PreCondition.
    // Threads: any.
    void Add(const std::shared_ptr<IJob>& job, const std::function<void(JobStatus)>& finished);
    // The same without a completion function; returns `job`.
    // Threads: any.
    std::shared_ptr<IJob> Add(const std::shared_ptr<IJob>& job);
    // The job the write pass drives: the current one until it is done, then
    // the next queued one; empty when there is none.
    // Threads: main.
    std::shared_ptr<IJob> PopJob();

private:
    // The progress function, shared with the progress connections of the
    // jobs, which call the function current at each report from the thread
    // that waits for the write pass.
    struct ProgressSlot
    {
        // Guards function.
        Oru::Wy::Core::Mutex mutex;
        ProgressFunction function ORU_GUARDED_BY(mutex);
    };

    // The queued jobs' progress connection.
    void ConnectProgress(const std::shared_ptr<IJob>& job);

    ICommandProtocolFactory& _factory;
    const std::shared_ptr<ProgressSlot> _onProgress;
    ILogger* const _logger;
    Oru::Wy::Core::ConcurrentQueue<std::shared_ptr<IJob>> _jobs;
    // Makes the calling thread the one whose write passes drive jobs, waiting
    // while a pass of another thread is in progress; a pass nested in a pass
    // of the same thread (a job that fails inside Process reports on the
    // spot, and its completion may start a write pass of the module again)
    // goes on at once.
    void EnterPass() ORU_EXCLUDES(_passMutex);
    void ExitPass() ORU_EXCLUDES(_passMutex);

    // Guards the pass owner and depth, which keep write passes of several
    // threads (the main loop, a last write on stop) from driving a job at
    // the same time; never held while a job runs.
    Oru::Wy::Core::Mutex _passMutex;
    std::condition_variable _passEnded;
    std::thread::id _passOwner ORU_GUARDED_BY(_passMutex);
    int _passDepth ORU_GUARDED_BY(_passMutex) = 0;
    // Guards _currentJob, which GetJobCount's callers never see but a pass
    // and PopJob from a test or a tool may both reach.
    Oru::Wy::Core::Mutex _jobMutex;
    std::shared_ptr<IJob> _currentJob ORU_GUARDED_BY(_jobMutex);
};

} // namespace Oru::DevireController::Tessolan::Features
