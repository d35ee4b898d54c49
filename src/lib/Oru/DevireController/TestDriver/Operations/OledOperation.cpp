// The OLED contrast route: its query, the value parsing and the contrast of the modules' OLEDs.
#include "Oru/DevireController/TestDriver/Operations/OledOperation.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/IModules.h"
#include "Oru/DevireController/Web/Request.h"
#include "Oru/DevireController/Web/Split.h"
#include "Oru/DevireController/Web/ToInt.h"
#include "Oru/Wy/Core/Exception.h"

namespace Oru::DevireController {

using Communication::IConnection;
using Communication::IServerResponse;
using Features::OledFeature;

namespace {

const char* const ContrastUri = "/oled/contrast";
const char* const Separators = " ,+=:";

} // namespace

OledOperation::OledOperation(ILogger* logger, Communication::ResponseFactory& factory, IModules& modules)
    : _logger(logger), _factory(factory), _modules(modules)
{
}

void OledOperation::AddRoutes(Communication::IWebServer& server, const std::string& prefix)
{
    // The handler captures this, so the object must stay alive for as long as the route is
    // registered; Remove has to be given the same prefix, as both build the URI from it.
    server.AddPatchHandler(prefix + ContrastUri, [this](IConnection& connection) { return Contrast(connection); });
}

void OledOperation::Remove(Communication::IWebServer& server, const std::string& prefix)
{
    server.RemoveHandler(prefix + ContrastUri);
}

std::unique_ptr<IServerResponse> OledOperation::Contrast(IConnection& connection)
{
    // The text stays in a named local because the views handed to the overloads below point into
    // it.
    const std::string text = Communication::GetDecodedQuery(connection);
    // A text that holds the separator gives at least one argument.
    const char separator = Communication::FindSeparator(text, Separators);
    // Without a separator the whole text, even an empty one, becomes the single argument, so the
    // list overload never gets an empty list. "80" gives {"80"} for every module; "all=80" is
    // split at '='.
    if (separator == '\0')
        Contrast(std::vector<std::string_view>{text});
    else
        Contrast(Communication::Split(text, separator));
    return _factory.CreateSuccess(connection, std::string_view("OK"), "text/plain");
}

void OledOperation::Contrast(const std::vector<std::string_view>& arguments)
{
    PRECONDITION(!arguments.empty());
    // Arguments after the second are ignored: {"all", "80", "5"} sets 80.
    if (arguments.size() < 2)
        Contrast(arguments[0]);
    else
        Contrast(arguments[0], arguments[1]);
}

void OledOperation::Contrast(std::string_view value)
{
    // GetContrast returns a uint8_t, which selects the overload that walks all modules.
    Contrast(GetContrast(value));
}

void OledOperation::Contrast(std::string_view module, std::string_view value)
{
    // Parsing before the lookup means that a refused value leaves every contrast unchanged.
    const uint8_t contrast = GetContrast(value);
    if (module.empty() || module == "all") {
        Contrast(contrast);
        return;
    }
    // There is no Has test here, unlike in the loop over all modules: naming a module without an
    // OLED runs into the precondition of Module::Get.
    Contrast(_modules.GetModule(module)->Get<OledFeature>(), contrast);
}

void OledOperation::Contrast(uint8_t value)
{
    for (const auto& module : _modules) {
        if (module->Has<OledFeature>())
            Contrast(module->Get<OledFeature>(), value);
    }
}

void OledOperation::Contrast(OledFeature& oled, uint8_t value)
{
    oled.SetContrast(value);
}

uint8_t OledOperation::GetContrast(std::string_view text)
{
    // The number stays an int until GetByte has checked it; narrowed earlier, 300 would pass as
    // 44.
    return GetByte(Communication::ToInt(text));
}

uint8_t OledOperation::GetByte(int value)
{
    PRECONDITION(value <= 255);
    return static_cast<uint8_t>(value);
}

} // namespace Oru::DevireController
