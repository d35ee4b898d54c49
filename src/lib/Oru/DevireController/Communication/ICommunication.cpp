// The communication interface's out-of-line parts.
#include "Oru/DevireController/Communication/ICommunication.h"

namespace Oru::DevireController::Communication {

ICommunication::~ICommunication() = default;

std::string ICommunication::GetName() const
{
    return {};
}

} // namespace Oru::DevireController::Communication
