// The civetweb types that handler signatures use, and the route callback.
#pragma once

#include <functional>
#include <memory>

struct mg_connection;
struct mg_request_info;
class CivetServer;

namespace Oru::DevireController::Communication {

class IServerResponse;

using IConnection = ::mg_connection;
using Server = ::CivetServer;
using RequestInfo = ::mg_request_info;

} // namespace Oru::DevireController::Communication

// The body of one route for one HTTP method: the response to send, or an empty
// pointer to send nothing.
using WebHandlerCallback = std::function<std::unique_ptr<Oru::DevireController::Communication::IServerResponse>(
    Oru::DevireController::Communication::IConnection&)>;
