// What every flash job shares: the packet queue, the command in flight, progress and the single end.
#pragma once

#include "Oru/DevireController/Features/Jobs/CommandResult.h"
#include "Oru/DevireController/Features/Jobs/IJob.h"
#include "Oru/DevireController/ILogger.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace Oru::DevireController::Tessolan {
struct Packet;
}

namespace Oru::DevireController::Features {

class ICommandProtocol;
class ICommandProtocolFactory;

// A job builds all its packets when it is made and sends them in order, one
// per Process call. It is held by shared pointers: the handlers of a command
// in flight refer to the job weakly, so a job that its owner dropped reports
// nothing more. Finished is emitted exactly once: after the last packet's
// acknowledgement (Success), at the first failed or refused packet, when a
// completion threw, or when a write pass dropped a completion unrun
// (Failure), or at the first Process of a job without packets (Failure).
//
// _isProcessing and _finished are atomics, and the packet list is locked,
// because IsDone may be asked from another thread; everything else is touched only by the driving thread and
// the thread that waits for the write passes' futures, which in this system
// are one and the same.
class BaseJob : public IJob, public std::enable_shared_from_this<BaseJob>
{
    Q_OBJECT

public:
    ~BaseJob() override;

    bool IsDone() const override;
    void Process(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures) override;

    // The class name, for log lines.
    virtual const char* TypeName() const = 0;

protected:
    // `timeoutMs` 0 stands for 100. `logger` may be null.
    BaseJob(ICommandProtocolFactory& factory, int timeoutMs, ILogger* logger);

    // Checks the reply to `packet` and reports its progress: false when the
    // reply lacks what the packet asked for, which ends the job with Failure.
    virtual bool HandlePacketAck(const Tessolan::Packet& packet, const std::vector<uint8_t>& reply) = 0;

    // Sends the next packet, or finishes a job that has none.
    void ProcessPacket(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures);
    // The command in flight is over.
    void OnFinished() noexcept;
    // Drops every packet not yet sent.
    void Cancel() ORU_EXCLUDES(_packetsMutex);
    void NotifyProgress(uint16_t sector, uint16_t offset);
    // Appends a packet made from a report layout's bytes; for the constructors.
    void AppendPacket(const uint8_t* bytes, std::size_t size) ORU_EXCLUDES(_packetsMutex);

    ILogger* const _logger;

private:
    bool HasPackets() const ORU_EXCLUDES(_packetsMutex);
    void OnAcknowledged(const Tessolan::Packet& packet, const CommandResult& data);
    // Emits Finished unless the job has finished before.
    void Finish(JobStatus status);
    // Ends the command in flight and the job with Failure: for a failed
    // command, and for an exception on its way out.
    void Abort();

    ICommandProtocolFactory& _factory;
    // Atomic: the driving thread sets it and the futures' waiter clears it,
    // while IsDone reads it from any thread.
    std::atomic<bool> _isProcessing{false};
    // Atomic: the driving thread (a job without packets) and the futures'
    // waiter (every other end) may each finish the job.
    std::atomic<bool> _finished{false};
    // The only owner apart from the completion in flight.
    std::shared_ptr<ICommandProtocol> _currentCommand;
    const int _timeout;
    // Guards _packets, which the driving thread and the futures' waiter take
    // from while IsDone reads it from any thread.
    mutable Oru::Wy::Core::Mutex _packetsMutex;
    std::deque<std::shared_ptr<Tessolan::Packet>> _packets ORU_GUARDED_BY(_packetsMutex);
};

} // namespace Oru::DevireController::Features
