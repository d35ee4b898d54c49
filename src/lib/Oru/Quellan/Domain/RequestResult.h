// The outcome of an asynchronous request.
#pragma once

#include <string>

namespace Oru::Quellan::Domain {

enum class RequestState : int
{
    NotSet = 0,
    Success = 1,
    Error = 2
};

class RequestResult
{
public:
    RequestResult() = default;
    RequestResult(const RequestResult&) = default;
    RequestResult& operator=(const RequestResult&) = default;
    virtual ~RequestResult() = default;

    RequestState State() const { return _state; }
    void SetState(RequestState state) { _state = state; }
    const std::string& Message() const { return _message; }
    void SetMessage(const std::string& message) { _message = message; }
    // Sets the message, then the state Error.
    void SetError(const std::string& message);

    // Equal states and byte-for-byte equal messages.
    virtual bool operator==(const RequestResult& other) const;
    // The negation of operator==, called virtually so that a derived equality counts.
    virtual bool operator!=(const RequestResult& other) const;

private:
    RequestState _state = RequestState::NotSet;
    std::string _message;
};

} // namespace Oru::Quellan::Domain
