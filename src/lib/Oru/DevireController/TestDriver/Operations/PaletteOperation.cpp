// The palette document and the parsing of colour changes.
#include "Oru/DevireController/TestDriver/Operations/PaletteOperation.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/Features/ColorHelper.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/DevireController/Web/Request.h"
#include "Oru/DevireController/Web/Split.h"
#include "Oru/Wy/Core/Exception.h"

#include <sstream>

namespace Oru::DevireController {

using Communication::IConnection;
using Communication::IServerResponse;
using Features::ColorRgb;
using Features::SystemColor;
using Features::SystemPalette;

namespace {

// Serves the process-wide system palette over HTTP: the GET route prints it as JSON, and both
// PATCH routes change one colour. A change runs down the SetColor overloads, from query text to
// split arguments, to a name with RGB text, to a typed colour. Each step checks or parses its
// part, and the palette is written only in the last one, so a refused request leaves it as it was.
const char* const PaletteUri = "/palette";
const char* const ColorUri = "/color";
const char* const Separators = ",+ =:";

// Six hexadecimal digits, either case, with nothing around them.
const Features::ColorHelper RgbText("", "", 0, std::ios_base::hex, 6, '0');

} // namespace

PaletteOperation::PaletteOperation(ILogger* logger, Communication::ResponseFactory& factory)
    : _logger(logger), _factory(factory)
{
}

void PaletteOperation::AddRoutes(Communication::IWebServer& server, const std::string& prefix)
{
    // The handlers capture this, so the object must stay alive until Remove has taken the routes
    // away.
    server.AddGetHandler(prefix + PaletteUri, [this](IConnection& connection) { return Get(connection); });
    server.AddPatchHandler(prefix + ColorUri, [this](IConnection& connection) { return SetColor(connection); });
    server.AddPatchHandler(prefix + PaletteUri, [this](IConnection& connection) { return Set(connection); });
}

void PaletteOperation::Remove(Communication::IWebServer& server, const std::string& prefix)
{
    // One call for each registration: the palette URI was added for GET and for PATCH, so it
    // appears twice.
    server.RemoveHandler(prefix + PaletteUri);
    server.RemoveHandler(prefix + ColorUri);
    server.RemoveHandler(prefix + PaletteUri);
}

std::unique_ptr<IServerResponse> PaletteOperation::Get(IConnection& connection) const
{
    std::ostringstream os;
    os << "{\n";
    // Print omits the braces and returns the stream, which lets the closing one be chained on.
    Print(os) << '}';
    return _factory.CreateSuccess(connection, os, "application/json");
}

std::unique_ptr<IServerResponse> PaletteOperation::Set(IConnection& connection) const
{
    return SetColor(connection);
}

std::unique_ptr<IServerResponse> PaletteOperation::SetColor(IConnection& connection) const
{
    // The decoded query is a temporary that lives until this statement ends, so the views cut from
    // it stay valid throughout the nested overloads.
    SetColor(Communication::GetDecodedQuery(connection));
    return _factory.CreateSuccess(connection, std::string_view("OK"), "text/plain");
}

void PaletteOperation::SetColor(std::string_view text)
{
    // '\0' stands for no separator found. A query "name" alone then gives zero arguments and fails
    // the count check, while "name=12ab34" gives two.
    const char separator = Communication::FindSeparator(text, Separators);
    // Without a separator there are no arguments at all.
    SetColor(separator == '\0' ? std::vector<std::string_view>() : Communication::Split(text, separator));
}

void PaletteOperation::SetColor(const std::vector<std::string_view>& arguments)
{
    // The variable's name is part of the documented error text "count == 2 ...", so renaming it
    // changes what clients see.
    const std::size_t count = arguments.size();
    PRECONDITION(count == 2, "Specify color name & rgb in hexadecimal");
    SetColor(arguments[0], arguments[1]);
}

void PaletteOperation::SetColor(std::string_view name, std::string_view rgb)
{
    // Parse takes a C string and a view need not end in NUL, hence the copy.
    const SystemColor color = Features::SystemColorHelper::Parse(std::string(name).c_str());
    SetColor(color, RgbText.Parse(rgb));
}

void PaletteOperation::SetColor(SystemColor color, const ColorRgb& rgb)
{
    // The value is used as an index next, so Any and whatever follows it must be refused first.
    PRECONDITION(color < SystemColor::Any);
    SystemPalette::GetInstance()[color] = rgb;
}

std::ostream& PaletteOperation::Print(std::ostream& os) const
{
    const SystemPalette& palette = SystemPalette::GetInstance();
    os << "\"_type\": \"palette\",\n\"colors\": [\n";
    for (int index = 0; index < SystemPalette::ColorCount; ++index) {
        const auto color = static_cast<SystemColor>(index);
        // The comma goes before each entry but the first, so no trailing comma breaks the JSON.
        if (index != 0)
            os << ",\n";
        // The '#' is for output only; the PATCH routes take the six digits without it.
        os << "{\n\"name\": \"" << Features::SystemColorHelper::ToString(color) << "\",\n\"rgb\": \"#";
        palette[color].LogHexUpper(os) << "\"\n}";
    }
    return os << ']';
}

} // namespace Oru::DevireController
