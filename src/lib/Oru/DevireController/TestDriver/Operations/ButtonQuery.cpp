// The button routes: documents written by a buttons printer made for each request.
#include "Oru/DevireController/TestDriver/Operations/ButtonQuery.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/TestDriver/Operations/ButtonsPrinter.h"
#include "Oru/DevireController/Web/Request.h"

#include <sstream>
#include <string>

namespace Oru::DevireController {

using Communication::IConnection;

namespace {

// AddRoutes and Remove both build their paths from these four names, so an added route has to
// appear in both.
const char* const ButtonsUri = "/buttons";
const char* const ButtonUri = "/button";
const char* const KeysUri = "/keys";
const char* const KeysBriefUri = "/keys/brief";

} // namespace

ButtonQuery::ButtonQuery(ILogger* logger, Communication::ResponseFactory& factory, IModules& modules,
                         const ButtonPrinter& printer)
    : _logger(logger), _factory(factory), _modules(modules), _printer(printer)
{
}

// Each handler captures this, so the object must stay alive at the same address until Remove is
// called with the same prefix.
void ButtonQuery::AddRoutes(Communication::IWebServer& server, const std::string& prefix)
{
    server.AddGetHandler(prefix + ButtonsUri, [this](IConnection& connection) { return GetButtons(connection); });
    server.AddGetHandler(prefix + ButtonUri, [this](IConnection& connection) { return GetButton(connection); });
    server.AddGetHandler(prefix + KeysUri, [this](IConnection& connection) { return GetKeys(connection); });
    server.AddGetHandler(prefix + KeysBriefUri, [this](IConnection& connection) { return GetKeysBrief(connection); });
}

void ButtonQuery::Remove(Communication::IWebServer& server, const std::string& prefix)
{
    for (const char* uri : {ButtonsUri, ButtonUri, KeysUri, KeysBriefUri})
        server.RemoveHandler(prefix + uri);
}

// Shared path of the four routes: the callback only picks which document to write. The text is
// collected in full before a response is created, so an exception from the callback leaves no
// half-written answer behind.
template <class Write>
ButtonQuery::Response ButtonQuery::Answer(IConnection& connection, Write&& write) const
{
    const std::string query = Communication::GetQuery(connection);
    // The copy must be declared before the buttons printer, which keeps a reference to it. Options
    // and counters changed while writing stay in the copy; _printer itself is const here.
    ButtonPrinter printer(_printer);
    ButtonsPrinter documents(_modules, printer);
    // Goes through the buttons printer to the copy, so options set on the configured printer do
    // not show in the answers.
    documents.SetDefaultOptions();
    std::ostringstream text;
    write(documents, text, query);
    return _factory.CreateSuccess(connection, text, "application/json");
}

ButtonQuery::Response ButtonQuery::GetButtons(IConnection& connection) const
{
    // LogAll itself decides whether the query is empty, an option text or a module name.
    return Answer(connection, [](ButtonsPrinter& documents, std::ostream& os, const std::string& query) {
        documents.LogAll(os, query);
    });
}

ButtonQuery::Response ButtonQuery::GetButton(IConnection& connection) const
{
    return Answer(connection, [](ButtonsPrinter& documents, std::ostream& os, const std::string& query) {
        documents.Clear();
        documents.Log(os, query);
    });
}

ButtonQuery::Response ButtonQuery::GetKeys(IConnection& connection) const
{
    return Answer(connection, [](ButtonsPrinter& documents, std::ostream& os, const std::string& query) {
        documents.LogInputs(os, query);
    });
}

ButtonQuery::Response ButtonQuery::GetKeysBrief(IConnection& connection) const
{
    return Answer(connection, [](ButtonsPrinter& documents, std::ostream& os, const std::string&) {
        documents.LogInputsBrief(os);
    });
}

} // namespace Oru::DevireController
