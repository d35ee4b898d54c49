// The module routes and the module objects they write.
#include "Oru/DevireController/TestDriver/Operations/ModuleQuery.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/ModuleInformation.h"
#include "Oru/DevireController/ModulePosition.h"
#include "Oru/DevireController/ModuleState.h"
#include "Oru/DevireController/ModuleType.h"
#include "Oru/DevireController/TestDriver/Operations/IModules.h"
#include "Oru/DevireController/TestDriver/Operations/KeyNames.h"
#include "Oru/DevireController/Web/JsonMembers.h"
#include "Oru/DevireController/Web/Request.h"

#include <cstdlib>
#include <sstream>

namespace Oru::DevireController {

using Communication::IConnection;
using Communication::IServerResponse;
using Communication::JsonMembers;

namespace {

// Writes the controller's modules as JSON or plain text. GetModules and GetModule both go through
// LogModule, which frames one object and leaves its members to LogModuleAttributes; that adds the
// name and shares the remaining members with the static Log. Documents are built in a string
// stream first, so an exception during the listing, such as the one for an unknown module name,
// leaves before a response is created.
const char* const ModuleCountUri = "/moduleCount";
const char* const ModulesUri = "/modules";
const char* const ModuleUri = "/module";

// Flashing is taken as the highest state, so a state added after it has to replace it here or it
// will be reported as state 0.
constexpr unsigned StateCount = static_cast<unsigned>(ModuleState::Flashing) + 1;

// The members of a module object after its "_type".
void Members(JsonMembers& members, const ModuleInformation& information)
{
    // As an unsigned number a negative state becomes very large, so the single comparison below
    // catches values outside the table at both ends.
    const auto state = static_cast<unsigned>(information.GetState());
    members.Text("type", ModuleTypeHelper::ToString(information.GetType()))
        .Text("position", ModulePositionHelper::GetName(information.GetPosition()))
        .Text("positionLetters", ModulePositionHelper::GetLetters(information.GetPosition()))
        .Text("serial", information.GetSerial())
        .Text("firmware", information.GetSoftwareVersion().ToString())
        .Text("hardware", information.GetHardwareVersion())
        .Text("state", ModuleStateHelper::GetString(static_cast<int>(state < StateCount ? state : 0)));
}

} // namespace

ModuleQuery::ModuleQuery(ILogger* logger, Communication::ResponseFactory& factory, IModules& modules)
    : _logger(logger), _factory(factory), _modules(modules)
{
}

void ModuleQuery::AddRoutes(Communication::IWebServer& server, const std::string& prefix)
{
    server.AddGetHandler(prefix + ModuleCountUri,
                         [this](IConnection& connection) { return GetModuleCount(connection); });
    server.AddGetHandler(prefix + ModulesUri, [this](IConnection& connection) { return GetModules(connection); });
    server.AddGetHandler(prefix + ModuleUri, [this](IConnection& connection) { return GetModule(connection); });
}

void ModuleQuery::Remove(Communication::IWebServer& server, const std::string& prefix)
{
    server.RemoveHandler(prefix + ModuleCountUri);
    server.RemoveHandler(prefix + ModulesUri);
    server.RemoveHandler(prefix + ModuleUri);
}

std::string ModuleQuery::Serial() const
{
    // getenv returns null for an unset variable, and a std::string must not be built from a null
    // pointer.
    const char* serial = std::getenv("serialNumber");
    return serial == nullptr ? std::string() : std::string(serial);
}

std::ostream& ModuleQuery::LogModule(std::ostream& os, const Module& module) const
{
    os << "{\n";
    JsonMembers(os).Text("_type", "module");
    // This separator is written by hand because LogModuleAttributes starts a JsonMembers of its
    // own, which does not know that "_type" precedes its first member.
    os << ",\n";
    LogModuleAttributes(os, module);
    return os << "\n}";
}

std::ostream& ModuleQuery::LogModule(std::ostream& os, std::string_view name) const
{
    // The shared pointer returned by GetModule is a temporary that lasts to the end of this
    // statement, so the module stays alive while it is being written.
    return LogModule(os, *_modules.GetModule(name));
}

std::ostream& ModuleQuery::LogModuleAttributes(std::ostream& os, const Module& module) const
{
    JsonMembers members(os);
    // The name goes through the same JsonMembers as the members after it, which keeps the
    // separators between them right.
    members.Text("name", GetName(module));
    Members(members, *module.GetInformation());
    return os;
}

std::ostream& ModuleQuery::Log(std::ostream& os, const ModuleInformation& information)
{
    JsonMembers members(os);
    Members(members, information);
    return os;
}

std::unique_ptr<IServerResponse> ModuleQuery::GetModuleCount(IConnection& connection) const
{
    return _factory.CreateSuccess(connection, std::to_string(_modules.GetCount()), "text/plain");
}

std::unique_ptr<IServerResponse> ModuleQuery::GetModules(IConnection& connection) const
{
    std::ostringstream text;
    text << "{\n";
    JsonMembers members(text);
    members.Text("_type", "modules");
    const std::string serial = Serial();
    // The serial member is left out altogether when the variable is unset or empty.
    if (!serial.empty())
        members.Text("serial", serial);
    members.Number("count", _modules.GetCount());
    // The array is opened by hand, after the last use of members; anything added through members
    // later would land inside or behind the array.
    text << ",\n\"modules\":[\n";
    bool first = true;
    _modules.ConstEnumerateSorted([&](const Module& module) {
        // The comma goes before every module but the first, so three modules get two separators
        // and an empty list still gives a valid empty array.
        if (!first)
            text << ",\n";
        first = false;
        LogModule(text, module);
    });
    text << "\n]\n}\n";
    return _factory.CreateSuccess(connection, text, "application/json");
}

std::unique_ptr<IServerResponse> ModuleQuery::GetModule(IConnection& connection) const
{
    std::ostringstream text;
    LogModule(text, Communication::GetQuery(connection));
    return _factory.CreateSuccess(connection, text, "application/json");
}

} // namespace Oru::DevireController
