// One HTTP answer that writes itself onto its connection.
#pragma once

namespace Oru::DevireController::Communication {

class IServerResponse
{
public:
    virtual ~IServerResponse() = default;
    // Writes the status line, the headers and the body; returns the body bytes written.
    virtual int Send() = 0;
};

} // namespace Oru::DevireController::Communication
