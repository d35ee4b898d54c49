// Binding a protocol to its module, and the identity text of a communication.
#include "Oru/DevireController/Communication/CommunicationProtocol.h"

#include "Oru/DevireController/Communication/ICommunication.h"

#include <cstdio>

namespace Oru::DevireController::Communication {

CommunicationProtocol::CommunicationProtocol(ModuleTaskQueue& taskQueue, ICommunication& communication)
    : _taskQueue(taskQueue), _communication(communication)
{
}

std::string CommunicationProtocol::GetId() const
{
    return FormatCommunicationId(_communication);
}

std::string FormatCommunicationId(const ICommunication& communication)
{
    // "%p" itself, so that a null handle reads as the C library prints it.
    char handle[32];
    std::snprintf(handle, sizeof(handle), "%p", communication.GetHandle());
    return std::string(handle) + ' ' + communication.GetName();
}

} // namespace Oru::DevireController::Communication
