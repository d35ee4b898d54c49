// The three response kinds: 202 working, 400 (or another) failure, 200 success.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/Responses/AbstractServerResponse.h"

#include <string>

namespace Oru::DevireController::Communication {

// The final true adds "Connection: close", here and in the two kinds below, although the server
// has keep-alive enabled.
class WorkingResponse : public AbstractServerResponse
{
public:
    WorkingResponse(std::string body, IConnection& connection, std::string contentType)
        : AbstractServerResponse(connection, 202, "Working", std::move(body), std::move(contentType), true)
    {
    }
};

// The reason stays "Bad Request" whatever the status.
class FailureResponse : public AbstractServerResponse
{
public:
    // The default applies only when a caller leaves the status out;
    // ResponseFactory::CreateClientFailure passes one each time.
    FailureResponse(std::string body, IConnection& connection, std::string contentType, int status = 400)
        : AbstractServerResponse(connection, status, "Bad Request", std::move(body), std::move(contentType), true)
    {
    }
};

} // namespace Oru::DevireController::Communication

// Declared in the global namespace, unlike its two siblings. ResponseFactory finds it unqualified
// because lookup moves outward, so a class of the same name inside the namespace would hide it.
class SuccessResponse : public Oru::DevireController::Communication::AbstractServerResponse
{
public:
    SuccessResponse(std::string body, Oru::DevireController::Communication::IConnection& connection,
                    std::string contentType)
        : AbstractServerResponse(connection, 200, "OK", std::move(body), std::move(contentType), true)
    {
    }
};
