// The factory of flash command objects.
#include "Oru/DevireController/Features/Jobs/CommandProtocolFactory.h"

#include "Oru/DevireController/Features/Jobs/CommandProtocol.h"
#include "Oru/Wy/Core/Exception.h"

namespace Oru::DevireController::Features {

CommandProtocolFactory::CommandProtocolFactory(ILogger* logger) : _logger(logger) {}

std::shared_ptr<ICommandProtocol> CommandProtocolFactory::Create(Communication::ICommunicationProtocol& protocol,
                                                                 std::vector<std::future<void>>& futures,
                                                                 const std::shared_ptr<Tessolan::Packet>& packet)
{
    // Checked first because the next line dereferences the pointer.
    PRECONDITION(packet);
    // It must be a shared object because Execute calls shared_from_this. The command keeps only a
    // reference to the packet, so the caller has to hold the packet for as long as the command
    // lives.
    return std::make_shared<CommandProtocol>(protocol, futures, *packet, _logger);
}

} // namespace Oru::DevireController::Features
