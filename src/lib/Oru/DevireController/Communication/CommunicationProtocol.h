// The part of every command protocol that binds it to a module's task queue and communication.
#pragma once

#include "Oru/DevireController/Communication/ICommunicationProtocol.h"

namespace Oru::DevireController {
class ModuleTaskQueue;
}

namespace Oru::DevireController::Communication {

class ICommunication;

class CommunicationProtocol : public ICommunicationProtocol
{
public:
    // Both are kept by reference: the module owns them and outlives the protocol's work.
    CommunicationProtocol(ModuleTaskQueue& taskQueue, ICommunication& communication);

    // The communication's handle as printed by "%p", a blank and its name.
    std::string GetId() const override;

protected:
    ModuleTaskQueue& _taskQueue;
    ICommunication& _communication;
};

// The identity text shared by protocols and modules: the handle as by "%p", a blank, the name.
std::string FormatCommunicationId(const ICommunication& communication);

} // namespace Oru::DevireController::Communication
