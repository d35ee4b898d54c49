// The Tessolan flash feature: submissions become jobs, and each write pass advances the current one.
#include "Oru/DevireController/Tessolan/Features/Flash.h"

#include "Oru/DevireController/Features/Jobs/CrcJob.h"
#include "Oru/DevireController/Features/Jobs/EraseJob.h"
#include "Oru/DevireController/Features/Jobs/ReadJob.h"
#include "Oru/DevireController/Features/Jobs/WriteJob.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QObject>

#include <utility>

namespace Oru::DevireController::Tessolan::Features {

namespace Jobs = DevireController::Features;

Flash::Flash(ICommandProtocolFactory& factory, ILogger* logger)
    : _factory(factory), _onProgress(std::make_shared<ProgressSlot>()), _logger(logger)
{
}

Flash::~Flash() = default;

void Flash::EnterPass()
{
    const std::thread::id self = std::this_thread::get_id();
    Oru::Wy::Core::MutexLock lock(_passMutex);
    lock.Wait(_passEnded, [this, self]() ORU_REQUIRES(_passMutex) { return _passDepth == 0 || _passOwner == self; });
    _passOwner = self;
    ++_passDepth;
}

void Flash::ExitPass()
{
    {
        Oru::Wy::Core::MutexLock lock(_passMutex);
        if (--_passDepth == 0)
            _passOwner = std::thread::id();
    }
    _passEnded.notify_all();
}

void Flash::WriteModified(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures)
{
    EnterPass();
    // Also when the job throws.
    struct Exit
    {
        Flash& flash;
        ~Exit() { flash.ExitPass(); }
    } exit{*this};
    if (const std::shared_ptr<IJob> job = PopJob())
        job->Process(protocol, futures);
}

int Flash::GetJobCount() const
{
    return static_cast<int>(_jobs.Size());
}

void Flash::OnProgress(const ProgressFunction& onProgress)
{
    Oru::Wy::Core::MutexLock lock(_onProgress->mutex);
    _onProgress->function = onProgress;
}

std::shared_ptr<Flash::IJob> Flash::Erase(uint16_t sector, uint8_t count)
{
    // The end sector is told as a plain sum, also where the erase wraps past 65535.
    ORU_LOG_TRACE(_logger, "Submit Erase " << sector << '-' << static_cast<int>(sector) + count << ' '
                                           << static_cast<int>(count) << "sectors.");
    return Add(std::make_shared<Jobs::EraseJob>(_factory, sector, count, _logger));
}

void Flash::Write(const void* data, int size, uint16_t sector, uint16_t offset,
                  const std::function<void(JobStatus)>& finished)
{
    ORU_LOG_TRACE(_logger, "Submit Write " << sector << ':' << offset << ' ' << size << " bytes");
    Add(std::make_shared<Jobs::WriteJob>(_factory, data, size, sector, offset, _logger), finished);
}

void Flash::Read(const std::shared_ptr<std::vector<uint8_t>>& data, int size, uint16_t sector, uint16_t offset,
                 const std::function<void(JobStatus)>& finished)
{
    ORU_LOG_TRACE(_logger, "Submit Read " << sector << ':' << offset << ' ' << size << " bytes");
    Add(std::make_shared<Jobs::ReadJob>(_factory, data, size, sector, offset, _logger), finished);
}

void Flash::Crc(uint16_t sector, const std::function<void(uint16_t)>& crc)
{
    ORU_LOG_TRACE(_logger, "Submit Crc " << sector);
    // The caller hears of the outcome only through `crc`.
    Add(std::make_shared<Jobs::CrcJob>(_factory, sector, crc, _logger), [](JobStatus) {});
}

void Flash::Add(const std::shared_ptr<IJob>& job, const std::function<void(JobStatus)>& finished)
{
    PRECONDITION(job);
    ConnectProgress(job);
    if (finished)
        QObject::connect(job.get(), &IJob::Finished, job.get(), finished, Qt::DirectConnection);
    // Connected before it is queued: the write pass may take it at once.
    _jobs.Push(job);
}

std::shared_ptr<Flash::IJob> Flash::Add(const std::shared_ptr<IJob>& job)
{
    Add(job, {});
    return job;
}

std::shared_ptr<Flash::IJob> Flash::PopJob()
{
    Oru::Wy::Core::MutexLock lock(_jobMutex);
    if (_currentJob && !_currentJob->IsDone())
        return _currentJob;
    // Only this function takes jobs out, under _jobMutex.
    std::shared_ptr<IJob> next;
    if (_jobs.TryPop(next, std::chrono::milliseconds(0))) {
        _currentJob = std::move(next);
        return _currentJob;
    }
    if (_currentJob) {
        _currentJob.reset();
        ORU_LOG_TRACE(_logger, "No job remaining");
    }
    return {};
}

void Flash::ConnectProgress(const std::shared_ptr<IJob>& job)
{
    {
        Oru::Wy::Core::MutexLock lock(_onProgress->mutex);
        if (!_onProgress->function)
            return;
    }
    // The connection shares the slot, so a report that arrives after the
    // feature is gone still finds it.
    QObject::connect(
        job.get(), &IJob::Progress, job.get(),
        [slot = _onProgress](uint32_t index) {
            ProgressFunction function;
            {
                Oru::Wy::Core::MutexLock lock(slot->mutex);
                function = slot->function;
            }
            // Called outside the lock: the function may set another one.
            if (function)
                function(static_cast<uint16_t>(index >> 16), static_cast<uint16_t>(index & 0xFFFF));
        },
        Qt::DirectConnection);
}

} // namespace Oru::DevireController::Tessolan::Features
