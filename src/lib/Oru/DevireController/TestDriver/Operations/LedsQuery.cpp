// The LED routes: the LEDs document of a query and the document of one button's LED.
#include "Oru/DevireController/TestDriver/Operations/LedsQuery.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/TestDriver/Operations/ILedsPrinter.h"
#include "Oru/DevireController/Web/Request.h"

#include <sstream>

namespace Oru::DevireController {

using Communication::IConnection;
using Communication::IServerResponse;

namespace {

// Answers two GET routes with JSON that a shared LED printer writes. Each handler reads the raw
// query, lets the printer fill a string stream and hands the finished text to the response
// factory, so no response is created until printing has succeeded. Remove needs the same prefix as
// AddRoutes, because it rebuilds the uris from it.
const char* const LedsUri = "/leds";
const char* const LedUri = "/led";

} // namespace

LedsQuery::LedsQuery(ILogger* logger, Communication::ResponseFactory& factory, ILedsPrinter& printer)
    : _logger(logger), _factory(factory), _printer(printer)
{
}

void LedsQuery::AddRoutes(Communication::IWebServer& server, const std::string& prefix)
{
    // The handlers hold a bare this pointer, so the object has to live until Remove has taken them
    // off the server.
    server.AddGetHandler(prefix + LedsUri, [this](IConnection& connection) { return GetLeds(connection); });
    server.AddGetHandler(prefix + LedUri, [this](IConnection& connection) { return GetLed(connection); });
}

void LedsQuery::Remove(Communication::IWebServer& server, const std::string& prefix)
{
    server.RemoveHandler(prefix + LedsUri);
    server.RemoveHandler(prefix + LedUri);
}

std::unique_ptr<IServerResponse> LedsQuery::GetLeds(IConnection& connection)
{
    const std::string query = Communication::GetQuery(connection);
    std::ostringstream os;
    _printer.LogAll(os, query);
    return _factory.CreateSuccess(connection, os, "application/json");
}

std::unique_ptr<IServerResponse> LedsQuery::GetLed(IConnection& connection)
{
    const std::string query = Communication::GetQuery(connection);
    _printer.Clear();
    std::ostringstream os;
    // The braces and "_type" are written here, so LogAttributes adds just the members between
    // them; GetLeds leaves its whole document to LogAll.
    os << "{\"_type\": \"led\",\n";
    _printer.LogAttributes(os, query) << '}';
    return _factory.CreateSuccess(connection, os, "application/json");
}

} // namespace Oru::DevireController
