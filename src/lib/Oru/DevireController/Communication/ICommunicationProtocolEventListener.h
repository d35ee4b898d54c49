// The receiver of reports that a transaction read but that were not its reply.
#pragma once

#include <cstdint>
#include <vector>

namespace Oru::DevireController::Communication {

class ICommunicationProtocolEventListener
{
public:
    virtual ~ICommunicationProtocolEventListener() = default;

    // Called on the task-queue thread after the transaction, in arrival
    // order; true when the report was taken as a notification.
    virtual bool ReceivedStatusEventAsync(const std::vector<uint8_t>& packet) = 0;
};

} // namespace Oru::DevireController::Communication
