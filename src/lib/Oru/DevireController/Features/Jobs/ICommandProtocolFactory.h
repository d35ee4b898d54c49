// The maker of the command objects through which flash jobs send their packets.
#pragma once

#include <future>
#include <memory>
#include <vector>

namespace Oru::DevireController::Communication {
class ICommunicationProtocol;
}

namespace Oru::DevireController::Tessolan {
struct Packet;
}

namespace Oru::DevireController::Features {

class ICommandProtocol;

class ICommandProtocolFactory
{
public:
    virtual ~ICommandProtocolFactory() = default;

    // One command object for `packet`, sent through `protocol`; its completion
    // is appended to `futures`, the futures of the current write pass.
    virtual std::shared_ptr<ICommandProtocol> Create(Communication::ICommunicationProtocol& protocol,
                                                     std::vector<std::future<void>>& futures,
                                                     const std::shared_ptr<Tessolan::Packet>& packet) = 0;
};

} // namespace Oru::DevireController::Features
