// The versions route and the reading of its settings from the environment.
#include "Oru/DevireController/TestDriver/Operations/VersionQuery.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/Web/JsonMembers.h"

#include <cstdlib>
#include <sstream>

namespace Oru::DevireController {

using Communication::IConnection;
using Communication::IServerResponse;
using Oru::Wy::Core::Version;

namespace {

// Answers a GET request with a JSON object of component versions and the product name. The
// constructor reads the environment, settling the name and the paths of the two version files;
// later changes to those variables have no effect on this object. Each request asks for the OS and
// product versions first and then writes them out with the versions stored at construction and the
// compiler's.
const char* const VersionsUri = "/versions";

} // namespace

VersionQuery::VersionQuery(ILogger* logger, Communication::ResponseFactory& factory, const Version& controller)
    : _logger(logger), _factory(factory), _prefix("/usr"), _productName("PMX-WYN"), _controller(controller),
      _webServer(WebServerVersion), _qt(QtVersion), _json(JsonVersion)
{
    // getenv gives null for an unset variable, which keeps the "/usr" default; a variable set to
    // an empty text does replace it.
    if (const char* prefix = std::getenv("PREFIX"))
        _prefix = prefix;
    // PRODUCT_NICE_NAME wins over PRODUCT, and the built-in name remains when neither is set.
    if (const char* name = std::getenv("PRODUCT_NICE_NAME"))
        _productName = name;
    else if (const char* product = std::getenv("PRODUCT"))
        _productName = product;
    // An unset variable is refused as an empty path.
    const char* osVersionFilePath = std::getenv("osVersionFilePath");
    // A std::string must not be built from a null pointer, hence the explicit empty path.
    _osVersion.SetPath(osVersionFilePath == nullptr ? std::string() : std::string(osVersionFilePath));
    // Has to follow the PREFIX lookup: "/opt/x" gives "/opt/x/share/version.txt".
    _productVersion.SetPath(_prefix + "/share/version.txt");
}

void VersionQuery::AddRoutes(Communication::IWebServer& server, const std::string& prefix)
{
    server.AddGetHandler(prefix + VersionsUri, [this](IConnection& connection) { return Versions(connection); });
}

void VersionQuery::Remove(Communication::IWebServer& server, const std::string& prefix)
{
    server.RemoveHandler(prefix + VersionsUri);
}

std::unique_ptr<IServerResponse> VersionQuery::Versions(IConnection& connection) const
{
    // The OS version fails first: the product's file is then not read.
    const Version os = _osVersion.Value();
    // Both values are fetched before any text is written, so a failure ends the request without a
    // half-built answer.
    const Version product = _productVersion.Value();
    std::ostringstream text;
    text << "{\n";
    Communication::JsonMembers(text)
        .Text("_type", "versions")
        .Text("os", os.ToString())
        .Text("compiler", CompilerVersion.ToString())
        .Text("webserver", _webServer.ToString())
        .Text("controller", _controller.ToString())
        .Text("qt", _qt.ToString())
        .Text("json", _json.ToString())
        .Text("product", product.ToString())
        .Text("productName", _productName);
    // JsonMembers is used for the members alone; the enclosing braces are written here and before
    // it.
    text << "\n}\n";
    return _factory.CreateSuccess(connection, text, "application/json");
}

} // namespace Oru::DevireController
