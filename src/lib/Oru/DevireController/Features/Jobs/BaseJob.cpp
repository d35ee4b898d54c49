// The packet queue of a flash job and the handlers that end each packet's command.
#include "Oru/DevireController/Features/Jobs/BaseJob.h"

#include "Oru/DevireController/Communication/ICommunicationProtocol.h"
#include "Oru/DevireController/Features/Jobs/ICommandProtocol.h"
#include "Oru/DevireController/Features/Jobs/ICommandProtocolFactory.h"
#include "Oru/DevireController/Tessolan/Command/Packet.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

namespace Oru::DevireController::Features {

namespace {

constexpr int DefaultTimeoutMs = 100;

// Whatever a handler runs into, the command it handles is over when it returns.
class CommandEnd
{
public:
    explicit CommandEnd(std::function<void()> onEnd) : _onEnd(std::move(onEnd)) {}
    ~CommandEnd() { _onEnd(); }
    CommandEnd(const CommandEnd&) = delete;
    CommandEnd& operator=(const CommandEnd&) = delete;

private:
    std::function<void()> _onEnd;
};

} // namespace

BaseJob::BaseJob(ICommandProtocolFactory& factory, int timeoutMs, ILogger* logger)
    : _logger(logger), _factory(factory), _timeout(timeoutMs)
{
}

BaseJob::~BaseJob() = default;

bool BaseJob::IsDone() const
{
    return !_isProcessing.load() && !HasPackets();
}

bool BaseJob::HasPackets() const
{
    Oru::Wy::Core::MutexLock lock(_packetsMutex);
    return !_packets.empty();
}

void BaseJob::Process(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures)
{
    if (_isProcessing.load()) {
        ORU_LOG_TRACE(_logger, protocol.GetId() << " Still processing");
        return;
    }
    ProcessPacket(protocol, futures);
}

void BaseJob::ProcessPacket(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures)
{
    PRECONDITION(!_isProcessing);
    PRECONDITION(!_currentCommand);
    if (!HasPackets()) {
        Finish(JobStatus::Failure);
        return;
    }
    // The handlers must not keep a job alive that its owner has dropped, nor
    // touch one that is gone: they hold it weakly.
    const std::weak_ptr<BaseJob> job = weak_from_this();
    PRECONDITION(!job.expired());

    _isProcessing.store(true);
    std::shared_ptr<Tessolan::Packet> packet;
    {
        Oru::Wy::Core::MutexLock lock(_packetsMutex);
        packet = _packets.front();
        _packets.pop_front();
    }
    try {
        _currentCommand = _factory.Create(protocol, futures, packet);
        // Held here as well: a command that fails inside Execute ends the job's hold on it.
        const std::shared_ptr<ICommandProtocol> command = _currentCommand;
        QObject::connect(
            command.get(), &ICommandProtocol::Finished, command.get(),
            [job, packet](const CommandResult& data) {
                if (const std::shared_ptr<BaseJob> self = job.lock())
                    self->OnAcknowledged(*packet, data);
            },
            Qt::DirectConnection);
        QObject::connect(
            command.get(), &ICommandProtocol::Failed, command.get(),
            [job] {
                if (const std::shared_ptr<BaseJob> self = job.lock())
                    self->Abort();
            },
            Qt::DirectConnection);
        command->Execute(_timeout == 0 ? DefaultTimeoutMs : _timeout);
    } catch (...) {
        // A command that never started must not leave the job in flight for ever.
        Abort();
        throw;
    }
}

void BaseJob::OnAcknowledged(const Tessolan::Packet& packet, const CommandResult& data)
{
    const CommandEnd end([this] { OnFinished(); });
    const std::vector<uint8_t> reply(data.begin(), data.end());
    bool accepted = false;
    try {
        accepted = HandlePacketAck(packet, reply);
    } catch (...) {
        Abort();
        throw;
    }
    if (!accepted) {
        Cancel();
        Finish(JobStatus::Failure);
    } else if (!HasPackets()) {
        Finish(JobStatus::Success);
    }
}

void BaseJob::Abort()
{
    const CommandEnd end([this] { OnFinished(); });
    Cancel();
    // An exception that a Finished slot raises here replaces one in flight;
    // the job has ended either way.
    Finish(JobStatus::Failure);
}

void BaseJob::OnFinished() noexcept
{
    _currentCommand.reset();
    _isProcessing.store(false);
}

void BaseJob::Cancel()
{
    Oru::Wy::Core::MutexLock lock(_packetsMutex);
    _packets.clear();
}

void BaseJob::Finish(JobStatus status)
{
    if (_finished.exchange(true))
        return;
    emit Finished(status);
}

void BaseJob::NotifyProgress(uint16_t sector, uint16_t offset)
{
    emit Progress((static_cast<uint32_t>(sector) << 16) + offset);
}

void BaseJob::AppendPacket(const uint8_t* bytes, std::size_t size)
{
    auto packet = std::make_shared<Tessolan::Packet>(Tessolan::Packet::FromReport(bytes, size));
    Oru::Wy::Core::MutexLock lock(_packetsMutex);
    _packets.push_back(std::move(packet));
}

} // namespace Oru::DevireController::Features
