// The OLED documents: icons per slot, one OLED object and the lists of all modules.
#include "Oru/DevireController/TestDriver/Operations/OledQuery.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/IModules.h"
#include "Oru/DevireController/TestDriver/Operations/IconNames.h"
#include "Oru/DevireController/TestDriver/Operations/ItemList.h"
#include "Oru/DevireController/Web/JsonEscape.h"
#include "Oru/DevireController/Web/Request.h"

#include <cstdint>
#include <sstream>
#include <vector>

namespace Oru::DevireController {

using Communication::IConnection;
using Communication::IServerResponse;
using Communication::WriteJsonEscaped;
using Features::OledFeature;

namespace {

const char* const IconsUri = "/oled/icons";
const char* const OledsUri = "/oleds";
const char* const OledUri = "/oled";
const char* const Json = "application/json";

} // namespace

OledQuery::OledQuery(ILogger* logger, Communication::ResponseFactory& factory, IModules& modules)
    : _logger(logger), _factory(factory), _modules(modules)
{
}

void OledQuery::AddRoutes(Communication::IWebServer& server, const std::string& prefix)
{
    // The three handlers capture this, so the object must outlive their registration, which Remove
    // ends for the same three URIs.
    server.AddGetHandler(prefix + IconsUri, [this](IConnection& connection) { return GetDisplayedIcons(connection); });
    server.AddGetHandler(prefix + OledsUri, [this](IConnection& connection) { return GetOleds(connection); });
    server.AddGetHandler(prefix + OledUri, [this](IConnection& connection) { return GetOled(connection); });
}

void OledQuery::Remove(Communication::IWebServer& server, const std::string& prefix)
{
    server.RemoveHandler(prefix + IconsUri);
    server.RemoveHandler(prefix + OledsUri);
    server.RemoveHandler(prefix + OledUri);
}

std::unique_ptr<IServerResponse> OledQuery::GetDisplayedIcons(IConnection& connection) const
{
    // The query is not URL-decoded here, so an escaped character in a module name reaches the
    // lookup in its escaped form.
    const std::string query = Communication::GetQuery(connection);
    std::ostringstream os;
    // The document is completed in a local stream before the response is created, so an exception
    // from the lookup leaves no half-written answer.
    LogIcons(os, query);
    return _factory.CreateSuccess(connection, os, Json);
}

std::unique_ptr<IServerResponse> OledQuery::GetOleds(IConnection& connection) const
{
    std::ostringstream os;
    LogOleds(os);
    return _factory.CreateSuccess(connection, os, Json);
}

std::unique_ptr<IServerResponse> OledQuery::GetOled(IConnection& connection) const
{
    const std::string query = Communication::GetQuery(connection);
    std::ostringstream os;
    LogOled(os, query);
    return _factory.CreateSuccess(connection, os, Json);
}

std::ostream& OledQuery::Begin(std::ostream& os, ItemList& items, std::string_view name)
{
    items.Reset();
    // The name goes out unescaped, so callers must pass text that needs no JSON escaping, such as
    // "icons".
    return os << "{\n\"_type\": \"" << name << "\",\n\"items\": [\n";
}

std::ostream& OledQuery::End(std::ostream& os)
{
    // Closes the array and the object that Begin opened. Without items the two still form a valid
    // empty array.
    return os << "\n]\n}";
}

std::ostream& OledQuery::LogIcons(std::ostream& os, const OledFeature& oled)
{
    os << "\"icons\": [\n";
    // One copy, so that the array shows the slots of one moment.
    const std::vector<uint16_t> icons = oled.GetIcons();
    // The comma is written ahead of each element but the first, so none trails: two slots give
    // "{...},\n{...}" and no slots give an empty array.
    for (std::size_t slot = 0; slot < icons.size(); ++slot) {
        if (slot != 0)
            os << ",\n";
        os << "{\n";
        PrintIconAttributes(os, icons[slot]);
        os << '}';
    }
    return os << "\n]";
}

// One module's entry: its name followed by its icon array. The document of all modules and that of
// a single module share it, so both have the same layout.
std::ostream& OledQuery::LogIconsItem(std::ostream& os, ItemList& items, const OledFeature& oled)
{
    items.Next(os) << "{\n\"module\": \"";
    WriteJsonEscaped(os, GetName(oled)) << "\",\n";
    LogIcons(os, oled);
    return os << "\n}\n";
}

std::ostream& OledQuery::LogIcons(std::ostream& os) const
{
    ItemList items;
    Begin(os, items, "icons");
    for (const auto& module : _modules) {
        // The test must precede Get, whose precondition fails on a module without an OLED.
        if (module->Has<OledFeature>())
            LogIconsItem(os, items, module->Get<OledFeature>());
    }
    return End(os);
}

std::ostream& OledQuery::LogIcons(std::ostream& os, const Module& module)
{
    // The feature is fetched before Begin, so that a module without an OLED fails while nothing
    // has been written yet.
    const OledFeature& oled = module.Get<OledFeature>();
    ItemList items;
    Begin(os, items, "icons");
    LogIconsItem(os, items, oled);
    return End(os);
}

std::ostream& OledQuery::LogIcons(std::ostream& os, std::string_view module) const
{
    if (module.empty())
        return LogIcons(os);
    // The shared pointer returned by the lookup is a temporary that lives until the end of this
    // statement, which keeps the module alive while its document is written.
    return LogIcons(os, *_modules.GetModule(module));
}

std::ostream& OledQuery::LogOled(std::ostream& os, const OledFeature& oled)
{
    os << "{\n\"_type\": \"oled\",\n\"module\": \"";
    WriteJsonEscaped(os, GetName(oled)) << "\",\n";
    // The cast makes the stream print a number; a byte-sized value would come out as a character,
    // 65 as "A".
    os << "\"contrast\": " << static_cast<unsigned>(oled.GetContrast()) << ",\n";
    // "screen" and "bar" are present only when they apply, so a reader of the document must treat
    // both as optional.
    if (oled.IsFullscreen())
        os << "\"screen\": " << static_cast<unsigned>(oled.GetScreen()) << ",\n";
    if (oled.HasProgressBar())
        os << "\"bar\": " << static_cast<unsigned>(oled.GetProgress()) << ",\n";
    // The icons have to come last: each member above ends with a comma, while the array ends
    // without one.
    LogIcons(os, oled);
    return os << "\n}";
}

std::ostream& OledQuery::LogOled(std::ostream& os, const Module& module)
{
    return LogOled(os, module.Get<OledFeature>());
}

std::ostream& OledQuery::LogOled(std::ostream& os, std::string_view module) const
{
    if (module.empty())
        return LogOleds(os);
    return LogOled(os, *_modules.GetModule(module));
}

std::ostream& OledQuery::LogOleds(std::ostream& os) const
{
    ItemList items;
    // The head and tail are written here instead of through Begin and End; they differ in the
    // missing blank before the bracket and in the final newline.
    os << "{\n\"_type\": \"oleds\",\n\"items\":[\n";
    for (const auto& module : _modules) {
        if (module->Has<OledFeature>())
            LogOled(items.Next(os), module->Get<OledFeature>());
    }
    return os << "\n]\n}\n";
}

} // namespace Oru::DevireController

std::string GetName(const Oru::DevireController::Features::OledFeature& oled)
{
    // The progress bar is tested before the slot count and wins over it: an OLED with a bar and 14
    // slots is still "Lever".
    if (oled.HasProgressBar())
        return "Lever";
    switch (oled.GetSlotCount()) {
    case 14:
        return "F5-W7";
    case 20:
        return "F5-2x5";
    default:
        return {};
    }
}

std::ostream& PrintIconAttributes(std::ostream& os, unsigned short icon)
{
    // An unsigned short prints as a number. The last attribute ends without a comma because the
    // callers close the object right after it.
    os << "\"iconIndex\": " << icon << ",\n\"iconName\": \"";
    Oru::DevireController::Communication::WriteJsonEscaped(os, Oru::DevireController::GetIconName(icon));
    return os << "\"\n";
}

std::ostream& PrintIcon(std::ostream& os, unsigned short icon)
{
    os << "{\n";
    PrintIconAttributes(os, icon);
    return os << '}';
}
