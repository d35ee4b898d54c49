// Route handlers that run their callbacks through the guard.
#include "Oru/DevireController/Communication/CivetWeb/WebHandler.h"

#include "Oru/DevireController/Communication/CivetWeb/Execute.h"

namespace Oru::DevireController::Communication {

std::ostream& WebHandler::PrintLine(std::ostream& os, std::string_view method, std::string_view address, int port,
                                    std::string_view uri)
{
    return os << method << " http://" << address << ':' << port << uri;
}

std::ostream& WebHandler::Print(std::ostream& os, std::string_view address, int port, std::string_view uri) const
{
    return PrintLine(os, Method(), address, port, uri);
}

bool WebGetHandler::handleGet(Server*, IConnection* connection)
{
    // The result of Execute is dropped because 0 may just mean an empty body. Returning false
    // would let civetweb go on to answer the request a second time.
    Execute(connection, _get);
    return true;
}

bool WebPostHandler::handlePost(Server*, IConnection* connection)
{
    Execute(connection, _post);
    return true;
}

bool WebPatchHandler::handlePatch(Server*, IConnection* connection)
{
    Execute(connection, _patch);
    return true;
}

bool WebHandlerComposite::handlePost(Server*, IConnection* connection)
{
    Execute(connection, _post);
    return true;
}

bool WebHandlerComposite::handlePatch(Server*, IConnection* connection)
{
    Execute(connection, _patch);
    return true;
}

// GET is named without a check, while the other two depend on their callbacks: with only a PATCH
// callback set, the text is "GET+PATCH".
std::string WebHandlerComposite::Method() const
{
    std::string method = "GET";
    if (_patch)
        method += "+PATCH";
    if (_post)
        method += "+POST";
    return method;
}

std::ostream& WebHandlerComposite::Print(std::ostream& os, std::string_view address, int port,
                                         std::string_view uri) const
{
    PrintLine(os, "GET", address, port, uri);
    // The line feed goes before each further line, not after it, so the text ends without one and
    // WebServer::PrintRoutes can add its own.
    if (_patch)
        PrintLine(os << '\n', "PATCH", address, port, uri);
    if (_post)
        PrintLine(os << '\n', "POST", address, port, uri);
    return os;
}

} // namespace Oru::DevireController::Communication
