// The factory of the command objects of one module's flash jobs.
#pragma once

#include "Oru/DevireController/Features/Jobs/ICommandProtocolFactory.h"
#include "Oru/DevireController/ILogger.h"

namespace Oru::DevireController::Features {

// Stateless apart from the logger; any thread may use it.
class CommandProtocolFactory : public ICommandProtocolFactory
{
public:
    // `logger` may be null; it goes to every command made.
    explicit CommandProtocolFactory(ILogger* logger);

    // A shared CommandProtocol; an empty `packet` throws PreCondition.
    std::shared_ptr<ICommandProtocol> Create(Communication::ICommunicationProtocol& protocol,
                                             std::vector<std::future<void>>& futures,
                                             const std::shared_ptr<Tessolan::Packet>& packet) override;

private:
    ILogger* const _logger;
};

} // namespace Oru::DevireController::Features
