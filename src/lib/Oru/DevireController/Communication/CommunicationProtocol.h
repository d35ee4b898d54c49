// The part of every command protocol that binds it to a module's task queue and communication.
#pragma once

#include "Oru/DevireController/Communication/ICommunicationProtocol.h"

#include <memory>

namespace Oru::DevireController {
class ModuleTaskQueue;
}

namespace Oru::DevireController::Communication {

class ICommunication;

class CommunicationProtocol : public ICommunicationProtocol
{
public:
    // The task queue is kept by reference and used only while a transaction
    // is requested; the communication is shared with the module, so that a
    // queued transaction keeps it alive. An empty communication throws
    // PreCondition.
    CommunicationProtocol(ModuleTaskQueue& taskQueue, std::shared_ptr<ICommunication> communication);

    // The communication's handle as printed by "%p", a blank and its name.
    std::string GetId() const override;

protected:
    ModuleTaskQueue& _taskQueue;
    const std::shared_ptr<ICommunication> _communication;
};

// The identity text shared by protocols and modules: the handle as by "%p", a blank, the name.
std::string FormatCommunicationId(const ICommunication& communication);

} // namespace Oru::DevireController::Communication
