// The command transaction of one flash packet and the completion that turns its result into a signal.
#include "Oru/DevireController/Features/Jobs/CommandProtocol.h"

#include "Oru/DevireController/Communication/CommunicationError.h"
#include "Oru/DevireController/Communication/ICommunicationProtocol.h"
#include "Oru/DevireController/Tessolan/Command/Packet.h"
#include "Oru/Wy/Core/ExceptionLogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <utility>

namespace Oru::DevireController::Features {

namespace {
// One attempt more after a time-out without reply.
constexpr int Retries = 1;
} // namespace

// The callable of the deferred future. Running it completes the command;
// destroying it unrun (the write pass dropped its future) abandons the
// command instead, so that the job waiting for it still ends.
class CommandProtocol::Completion
{
public:
    Completion(std::shared_ptr<CommandProtocol> command, std::future<int> transaction,
               std::shared_ptr<std::vector<uint8_t>> reply, std::string id)
        : _command(std::move(command)), _transaction(std::move(transaction)), _reply(std::move(reply)),
          _id(std::move(id))
    {
    }

    Completion(Completion&&) = default;
    Completion& operator=(Completion&&) = delete;
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;

    ~Completion()
    {
        if (_command)
            _command->Abandon(_id);
    }

    void operator()()
    {
        // Taken out first: from here on the destructor has nothing to report.
        const std::shared_ptr<CommandProtocol> command = std::move(_command);
        command->Complete(_transaction, *_reply);
    }

private:
    // Empty once run or moved from.
    std::shared_ptr<CommandProtocol> _command;
    std::future<int> _transaction;
    std::shared_ptr<std::vector<uint8_t>> _reply;
    std::string _id;
};

CommandProtocol::CommandProtocol(Communication::ICommunicationProtocol& protocol,
                                 std::vector<std::future<void>>& futures, const Tessolan::Packet& packet,
                                 ILogger* logger)
    : _protocol(protocol), _futures(futures), _packet(packet), _logger(logger)
{
}

CommandProtocol::~CommandProtocol() = default;

std::string CommandProtocol::GetId() const
{
    return _protocol.GetId();
}

void CommandProtocol::Execute(int timeoutMs)
{
    auto reply = std::make_shared<std::vector<uint8_t>>();
    std::future<int> transaction =
        _protocol.TransmitCommand(_packet.GetBytes(), _packet.GetSize(), reply, timeoutMs, Retries);
    if (!transaction.valid()) {
        ORU_LOG_ERROR(_logger, GetId() << " Invalid command");
        emit Failed();
        return;
    }
    // The protocol object may be gone by the time a dropped completion is
    // destroyed, so the id for that log line is taken now.
    std::string id = _logger ? GetId() : std::string();
    _futures.push_back(std::async(std::launch::deferred, Completion(shared_from_this(), std::move(transaction),
                                                                    std::move(reply), std::move(id))));
}

void CommandProtocol::Complete(std::future<int>& transaction, const std::vector<uint8_t>& reply)
{
    int result = 0;
    try {
        result = Communication::AwaitTransaction(transaction);
    } catch (...) {
        // No result will ever come: the job ends with the failure, and the
        // exception goes on to the thread that waits for the write pass.
        emit Failed();
        throw;
    }
    if (result < 0) {
        ORU_LOG_ERROR(_logger, GetId() << " Command failed: " << Communication::CommunicationError::ToString(result));
        emit Failed();
        return;
    }
    emit Finished(ToArray(reply));
}

void CommandProtocol::Abandon(const std::string& id) noexcept
{
    try {
        ORU_LOG_ERROR(_logger, id << " Command dropped before its completion ran");
        emit Failed();
    } catch (...) {
        // A destructor must not throw: what the job's slots raised is only logged.
        try {
            if (_logger)
                Oru::Wy::Core::ExceptionLogger::LogStack(*_logger, std::current_exception(), __FILE__, __LINE__);
        } catch (...) {
        }
    }
}

} // namespace Oru::DevireController::Features
