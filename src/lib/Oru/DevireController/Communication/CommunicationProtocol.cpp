// Binding a protocol to its module, and the identity text of a communication.
#include "Oru/DevireController/Communication/CommunicationProtocol.h"

#include "Oru/DevireController/Communication/CommunicationError.h"
#include "Oru/DevireController/Communication/ICommunication.h"
#include "Oru/DevireController/ModuleTaskQueue.h"
#include "Oru/Wy/Core/Exception.h"

#include <cstdio>
#include <utility>

namespace Oru::DevireController::Communication {

CommunicationProtocol::CommunicationProtocol(ModuleTaskQueue& taskQueue, std::shared_ptr<ICommunication> communication)
    : _taskQueue(taskQueue), _communication(std::move(communication))
{
    PRECONDITION((bool)_communication);
}

std::string CommunicationProtocol::GetId() const
{
    return FormatCommunicationId(*_communication);
}

std::string FormatCommunicationId(const ICommunication& communication)
{
    // "%p" itself, so that a null handle reads as the C library prints it.
    char handle[32];
    std::snprintf(handle, sizeof(handle), "%p", communication.GetHandle());
    return std::string(handle) + ' ' + communication.GetName();
}

int AwaitTransaction(std::future<int>& transaction)
{
    return ModuleTaskQueue::WaitForResult(transaction, CommunicationError::Timeout, ModuleTaskQueue::DefaultTaskWait);
}

} // namespace Oru::DevireController::Communication
