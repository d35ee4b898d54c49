// The outcome of an asynchronous request.
#include "Oru/Quellan/Domain/RequestResult.h"

namespace Oru::Quellan::Domain {

// Leaves Error behind whatever the state was before, and replaces any earlier message.
void RequestResult::SetError(const std::string& message)
{
    _message = message;
    _state = RequestState::Error;
}

bool RequestResult::operator==(const RequestResult& other) const
{
    // Messages count in every state, so two Success results with different texts differ.
    return _state == other._state && _message == other._message;
}

bool RequestResult::operator!=(const RequestResult& other) const
{
    return !(*this == other);
}

} // namespace Oru::Quellan::Domain
