// The icon name routes and the reading of the OLED pack's header into the name tables.
#include "Oru/DevireController/TestDriver/Operations/IconQuery.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/Features/IconHelper.h"
#include "Oru/DevireController/TestDriver/Operations/IconNames.h"
#include "Oru/DevireController/Web/JsonEscape.h"
#include "Oru/ResourcesLibrary/SkivelPack/SkivelHeader.h"
#include "Oru/Wy/Core/ExceptionLogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace Oru::DevireController {

using Communication::IConnection;
using Communication::IServerResponse;
using Oru::ResourcesLibrary::OledPackHeader;

namespace {

const char* const IconsNamesUri = "/iconsNames";
const char* const IconNameValueUri = "/iconNameValue";
const char* const IconsListUri = "/iconsList";

} // namespace

IconQuery::IconQuery(ILogger* logger, Communication::ResponseFactory& factory, IModules& modules,
                     std::string packPath)
    : _logger(logger), _factory(factory), _modules(modules), _packPath(std::move(packPath))
{
}

void IconQuery::AddRoutes(Communication::IWebServer& server, const std::string& prefix)
{
    ReadOledPack();
    server.AddGetHandler(prefix + IconsNamesUri, [this](IConnection& connection) { return GetIconsNames(connection); });
    server.AddGetHandler(prefix + IconNameValueUri,
                         [this](IConnection& connection) { return GetIconsNameValue(connection); });
    server.AddGetHandler(prefix + IconsListUri, [this](IConnection& connection) { return GetIconsList(connection); });
}

void IconQuery::Remove(Communication::IWebServer& server, const std::string& prefix)
{
    server.RemoveHandler(prefix + IconsNamesUri);
    server.RemoveHandler(prefix + IconNameValueUri);
    server.RemoveHandler(prefix + IconsListUri);
}

void IconQuery::ReadOledPack()
{
    try {
        std::ifstream file(_packPath, std::ios::binary);
        if (!file)
            return;
        std::vector<uint8_t> sector(OledPackHeader::SectorSize);
        file.read(reinterpret_cast<char*>(sector.data()), static_cast<std::streamsize>(sector.size()));
        if (static_cast<std::size_t>(file.gcount()) < sector.size())
            return;

        // Filled completely before it is published: the routes never see a table change.
        auto tables = std::make_shared<IconNameTables>();
        // Refuses an icons sector outside 2..23, whose first id would be negative
        // or lie past the built-in names.
        tables->header.SetData(sector.data(), sector.size());
        const OledPackHeader& header = tables->header;
        ORU_LOG_DEBUG(_logger, "Oleds " << Oru::ResourcesLibrary::PackVersionText(header.dataVersion) << ", "
                                        << header.iconsCount << " icons at sector " << header.iconsSector << ", "
                                        << header.screensCount << " screens, " << header.TotalSize() / OledPackHeader::SectorSize
                                        << " sectors, " << header.TotalSize() << " bytes");

        const auto first = static_cast<int>(header.FirstIconIndex());
        // The view never reads past the name array: its used bytes are clamped to the array.
        tables->icons = header.iconsNames.View(first);
        // Each name takes at least its length byte, whatever the header's count claims.
        tables->idToName.reserve(static_cast<std::size_t>(first) +
                                 std::min<uint32_t>(header.iconsCount, header.iconsNames.UsedBytes()));
        for (int id = 0; id < first; ++id)
            tables->idToName.emplace_back(Features::IconHelper::GetString(static_cast<unsigned>(id)));
        try {
            tables->icons.AppendTo(tables->idToName);
        } catch (...) {
            // The names before the bad one are named by id; the name map stays the previous one.
            tables->nameToId = GetIconNameTables()->nameToId;
            SetIconNameTables(std::move(tables));
            throw;
        }
        tables->icons.Insert(tables->nameToId);
        SetIconNameTables(std::move(tables));
    } catch (...) {
        if (_logger != nullptr)
            Oru::Wy::Core::ExceptionLogger::LogStack(*_logger, std::current_exception(), __FILE__, __LINE__);
    }
}

std::unique_ptr<IServerResponse> IconQuery::GetIconsNames(IConnection& connection) const
{
    const auto tables = GetIconNameTables();
    std::ostringstream text;
    text << "{\n\"_type\": \"iconsNames\",\n\"items\": [\n";
    const char* separator = "";
    for (const auto& entry : tables->nameToId) {
        // The names come from a file: escaped, so that none can end the text early.
        text << separator << '"';
        Communication::WriteJsonEscaped(text, entry.first) << '"';
        separator = ",\n";
    }
    text << "\n]}\n";
    return _factory.CreateJsonSuccess(connection, text.str());
}

std::unique_ptr<IServerResponse> IconQuery::GetIconsNameValue(IConnection& connection) const
{
    const auto tables = GetIconNameTables();
    std::ostringstream text;
    text << "{\n\"_type\": \"icons\",\n\"items\": [\n";
    const char* separator = "";
    tables->icons.Enumerate([&](int id, std::string_view name) {
        text << separator << "{\"";
        Communication::WriteJsonEscaped(text, name) << "\": " << id << '}';
        separator = ",\n";
        return true;
    });
    text << "\n]}\n";
    return _factory.CreateJsonSuccess(connection, text.str());
}

std::unique_ptr<IServerResponse> IconQuery::GetIconsList(IConnection& connection) const
{
    const auto tables = GetIconNameTables();
    std::ostringstream text;
    tables->icons.Enumerate([&](int id, std::string_view name) {
        text << name << ' ' << id << '\n';
        return true;
    });
    return _factory.CreateSuccess(connection, text, "text/plain");
}

} // namespace Oru::DevireController
