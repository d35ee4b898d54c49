// The status line, headers and body that every response kind writes.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/IServerResponse.h"

#include <string>

namespace Oru::DevireController::Communication {

// Made and sent on the worker thread that serves the request.
class AbstractServerResponse : public IServerResponse
{
public:
    int Send() override;

protected:
    AbstractServerResponse(IConnection& connection, int status, std::string reason, std::string body,
                           std::string contentType, bool close);

private:
    IConnection* _connection;
    int _status;
    std::string _reason;
    std::string _body;
    std::string _contentType;
    bool _close;
};

} // namespace Oru::DevireController::Communication
