// The command transaction of one flash packet over the module's command protocol.
#pragma once

#include "Oru/DevireController/Features/Jobs/ICommandProtocol.h"
#include "Oru/DevireController/ILogger.h"

#include <future>
#include <memory>
#include <string>
#include <vector>

namespace Oru::DevireController::Communication {
class ICommunicationProtocol;
}

namespace Oru::DevireController::Tessolan {
struct Packet;
}

namespace Oru::DevireController::Features {

// Always owned by a shared pointer (CommandProtocolFactory makes it): the
// completion that Execute appends to the write pass holds the object until
// it has run. That completion reports on the thread that waits for it; when
// the write pass drops it without waiting, its destruction reports Failed,
// so that the packet's job still ends.
class CommandProtocol : public ICommandProtocol, public std::enable_shared_from_this<CommandProtocol>
{
    Q_OBJECT

public:
    // Everything is kept by reference: `futures` is only used inside Execute,
    // and the owner of `packet` keeps it alive as long as this object lives.
    // `logger` may be null.
    CommandProtocol(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures,
                    const Tessolan::Packet& packet, ILogger* logger);
    ~CommandProtocol() override;

    // The id of the module's command protocol.
    std::string GetId() const override;
    // Sends the packet once with one retry after `timeoutMs` without reply.
    void Execute(int timeoutMs) override;

private:
    class Completion;

    // The body of the appended future: the transaction's result becomes a signal.
    void Complete(std::future<int>& transaction, const std::vector<uint8_t>& reply);
    // The write pass dropped the completion unrun; `id` was taken when it was made.
    void Abandon(const std::string& id) noexcept;

    Communication::ICommunicationProtocol& _protocol;
    std::vector<std::future<void>>& _futures;
    const Tessolan::Packet& _packet;
    ILogger* const _logger;
};

} // namespace Oru::DevireController::Features
