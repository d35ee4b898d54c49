// What the flash job tests share: a simulated module behind the real command transaction, write passes and a signal recorder.
#pragma once

#include "Oru/DevireController/Features/Jobs/CommandProtocolFactory.h"
#include "Oru/DevireController/Features/Jobs/IJob.h"
#include "Oru/DevireController/ModuleTaskQueue.h"
#include "Oru/DevireController/Tessolan/CommunicationProtocolTessolan.h"

#include "support/Borrowed.h"
#include "support/ModuleSimulator.h"
#include "support/RecordingLogger.h"
#include "support/ScriptedCommunication.h"
#include "support/WritePassDriver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Oru::DevireController::Features {

inline void PrintTo(JobStatus status, std::ostream* os)
{
    *os << (status == JobStatus::Success ? "Success" : status == JobStatus::Failure ? "Failure" : "JobStatus?");
}

} // namespace Oru::DevireController::Features

namespace Oru::Testing {

// Records a job's signals as they are emitted, with what the job said of
// itself at the time and the emitting thread.
class JobSignals
{
public:
    void Watch(Oru::DevireController::Features::IJob& job)
    {
        using Oru::DevireController::Features::IJob;
        using Oru::DevireController::Features::JobStatus;
        QObject::connect(
            &job, &IJob::Finished, &job,
            [this, &job](JobStatus status) {
                std::lock_guard<std::mutex> lock(_mutex);
                _finished.push_back(status);
                _doneWhenFinished.push_back(job.IsDone());
                _threads.push_back(std::this_thread::get_id());
                _order.push_back("finished");
            },
            Qt::DirectConnection);
        QObject::connect(
            &job, &IJob::Progress, &job,
            [this](uint32_t index) {
                std::lock_guard<std::mutex> lock(_mutex);
                _progress.push_back(index);
                _threads.push_back(std::this_thread::get_id());
                _order.push_back("progress");
            },
            Qt::DirectConnection);
    }

    // For a caller's own callbacks, so that their place among the signals shows.
    void Note(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _order.push_back(what);
    }

    std::vector<Oru::DevireController::Features::JobStatus> Finished() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _finished;
    }
    std::vector<uint32_t> Progress() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _progress;
    }
    std::vector<bool> DoneWhenFinished() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _doneWhenFinished;
    }
    std::vector<std::thread::id> Threads() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _threads;
    }
    std::vector<std::string> Order() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _order;
    }

private:
    // Guards everything below: a faulty job could emit on another thread.
    mutable std::mutex _mutex;
    std::vector<Oru::DevireController::Features::JobStatus> _finished;
    std::vector<uint32_t> _progress;
    std::vector<bool> _doneWhenFinished;
    std::vector<std::thread::id> _threads;
    std::vector<std::string> _order;
};

// The progress index of a block.
inline uint32_t Index(uint16_t sector, uint16_t offset)
{
    return (static_cast<uint32_t>(sector) << 16) + offset;
}

// `count` bytes that differ from their neighbours and from erased flash.
inline std::vector<uint8_t> Pattern(std::size_t count, unsigned seed = 7)
{
    std::vector<uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>((i * 31 + seed * 13 + (i >> 8)) % 251);
    return bytes;
}

// The jobs talk through the real command transaction to a ModuleSimulator.
// This thread constructs the task queue, so it dispatches it: every
// transaction runs while its future is waited on, inside the pass. An
// unanswered request times out at once instead of after its time-out.
class FlashJobTest : public ::testing::Test
{
protected:
    using Report = std::vector<uint8_t>;
    using Fault = ModuleSimulator::Fault;

    FlashJobTest()
    {
        communication.SetSilence(ScriptedCommunication::Silence::TimeOutAtOnce);
        communication.SetResponder([this](const Report& request) {
            const std::vector<Report> replies = simulator.Answer(request.data(), request.size());
            return ScriptedCommunication::Answer(replies.begin(), replies.end());
        });
    }

    template <class Job, class... Arguments>
    std::shared_ptr<Job> Make(Arguments&&... arguments)
    {
        auto job = std::make_shared<Job>(factory, std::forward<Arguments>(arguments)..., &logger);
        recorded.Watch(*job);
        return job;
    }

    // The flash requests written, retries included.
    std::vector<Report> Requests(uint8_t subCommand) const
    {
        std::vector<Report> requests;
        for (const auto& write : communication.Writes()) {
            if (write.bytes.size() >= 2 && write.bytes[0] == ModuleSimulator::FlashCommand &&
                write.bytes[1] == subCommand)
                requests.push_back(write.bytes);
        }
        return requests;
    }

    // The messages logged at `level`.
    std::vector<std::string> Logged(oru::logging::ILogger::Level level) const { return logger.MessagesAt(level); }

    Oru::DevireController::ModuleTaskQueue queue;
    ScriptedCommunication communication;
    ModuleSimulator simulator;
    RecordingLogger logger{oru::logging::ILogger::Trace};
    Oru::DevireController::Features::CommandProtocolFactory factory{&logger};
    Oru::DevireController::Tessolan::CommunicationProtocolTessolan protocol{queue, Oru::Testing::Borrowed(communication), {}};
    WritePassDriver passes{protocol};
    JobSignals recorded;
};

} // namespace Oru::Testing
