// The operation documents: the operation names, the operations of the modules' keys and the place of one operation.
#include "Oru/DevireController/TestDriver/Operations/OperationQuery.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/Button.h"
#include "Oru/DevireController/TestDriver/Operations/IModules.h"
#include "Oru/DevireController/TestDriver/Operations/IconNames.h"
#include "Oru/DevireController/TestDriver/Operations/ItemList.h"
#include "Oru/DevireController/TestDriver/Operations/KeyNames.h"
#include "Oru/DevireController/Web/JsonEscape.h"
#include "Oru/DevireController/Web/Request.h"

#include <sstream>

namespace Oru::DevireController {

using Communication::IConnection;
using Communication::IServerResponse;
using Communication::WriteJsonEscaped;
using Features::ButtonsFeature;
using Features::IconButtonsFeature;

namespace {

const char* const OperationsNamesUri = "/operationsNames";
const char* const OperationsUri = "/operations";
const char* const OperationUri = "/operation";

// Writes a complete JSON string, quotes included, and returns the stream so that the caller can go
// on with the separator.
std::ostream& Quoted(std::ostream& os, std::string_view text)
{
    os << '"';
    WriteJsonEscaped(os, text);
    return os << '"';
}

} // namespace

OperationQuery::OperationQuery(ILogger* logger, Communication::ResponseFactory& factory, IModules& modules)
    : _logger(logger), _factory(factory), _modules(modules)
{
}

void OperationQuery::AddRoutes(Communication::IWebServer& server, const std::string& prefix)
{
    // The handlers capture this, so the object must stay alive until Remove has taken them off
    // under the same prefix.
    server.AddGetHandler(prefix + OperationsNamesUri,
                         [this](IConnection& connection) { return GetOperationsNames(connection); });
    server.AddGetHandler(prefix + OperationsUri, [this](IConnection& connection) { return GetOperations(connection); });
    server.AddGetHandler(prefix + OperationUri, [this](IConnection& connection) { return GetOperation(connection); });
}

void OperationQuery::Remove(Communication::IWebServer& server, const std::string& prefix)
{
    server.RemoveHandler(prefix + OperationsNamesUri);
    server.RemoveHandler(prefix + OperationsUri);
    server.RemoveHandler(prefix + OperationUri);
}

std::unique_ptr<IServerResponse> OperationQuery::GetOperationsNames(IConnection& connection) const
{
    // The tables are fetched once and held for the whole enumeration, so the list comes from a
    // single set.
    const auto tables = GetIconNameTables();
    std::ostringstream os;
    tables->icons.Enumerate([&os](int id, std::string_view name) {
        // Odd ids are skipped because GetOperationName maps them to the even id below: 7 is listed
        // as 6. For names shorter than five characters substr returns what there is, so they pass
        // the comparison and are written.
        if (id % 2 == 0 && name.substr(0, 5) != "empty")
            os << name << '\n';
        return true;
    });
    return _factory.CreateSuccess(connection, os, "text/plain");
}

std::unique_ptr<IServerResponse> OperationQuery::GetOperations(IConnection& connection) const
{
    const std::string query = Communication::GetQuery(connection);
    std::ostringstream os;
    LogOperations(os, query);
    return _factory.CreateSuccess(connection, os, "application/json");
}

std::unique_ptr<IServerResponse> OperationQuery::GetOperation(IConnection& connection) const
{
    const std::string query = Communication::GetQuery(connection);
    // The lookup runs before any output, so a failure in it leaves no partial document.
    const Button button = _modules.GetButton(query);
    std::ostringstream os;
    os << "{\n\"_type\": \"operation\",\n\"name\": ";
    // The name is the query as received, escaped for JSON, and not a name read back from the
    // module.
    Quoted(os, query) << ",\n";
    // LogAttributes leaves the object open and ends without a comma, so the brace can follow
    // directly.
    LogAttributes(os, button) << "}\n";
    return _factory.CreateSuccess(connection, os, "application/json");
}

std::ostream& OperationQuery::Begin(std::ostream& os, ItemList& items, std::string_view name)
{
    items.Reset();
    return os << "{\n\"_type\": \"" << name << "\",\n\"items\": [\n";
}

// Same head as the other Begin, with the module's name placed ahead of the items; End closes
// either form. Only the module name is escaped, so the document name must be plain text.
std::ostream& OperationQuery::Begin(std::ostream& os, ItemList& items, std::string_view name, const Module& module)
{
    items.Reset();
    os << "{\n\"_type\": \"" << name << "\",\n\"module\": ";
    return Quoted(os, GetName(module)) << ",\n\"items\": [\n";
}

std::ostream& OperationQuery::End(std::ostream& os)
{
    return os << "\n]\n}";
}

std::ostream& OperationQuery::LogOperation(std::ostream& os, ItemList& items, unsigned short id)
{
    // These ids return before Next is called, so they are not counted as items.
    if (id == 0 || id == 100)
        return os;
    return Quoted(items.Next(os), GetOperationName(id));
}

std::ostream& OperationQuery::LogOperations(std::ostream& os, ItemList& items, const IconButtonsFeature& buttons,
                                            int key)
{
    // The other overload makes the same test before it calls this one; it is repeated here for
    // direct callers and keeps keys below the first icon button away from the icon getters.
    if (key < buttons.GetFirstIconButton())
        return os;
    const auto button = static_cast<uint16_t>(key);
    // Each call adds one item or none, so a key contributes between zero and two operations.
    LogOperation(os, items, buttons.GetTopIcon(button));
    return LogOperation(os, items, buttons.GetBottomIcon(button));
}

std::ostream& OperationQuery::LogOperations(std::ostream& os, ItemList& items, const ButtonsFeature& buttons, int key)
{
    // Module::Get hands out the base type, so the cast finds out whether these buttons also carry
    // icons; it gives null when they do not. With a first icon button of 4, keys 0 to 3 are listed
    // by key name and keys from 4 on by their icons.
    const auto* icons = dynamic_cast<const IconButtonsFeature*>(&buttons);
    if (icons != nullptr && key >= icons->GetFirstIconButton())
        return LogOperations(os, items, *icons, key);
    return Quoted(items.Next(os), GetKeyName(*buttons.GetKeys(), key));
}

std::ostream& OperationQuery::LogOperations(std::ostream& os, ItemList& items, const ButtonsFeature& buttons)
{
    // Key indexes start at 0 and cover plain keys and icon buttons alike; the overload for one key
    // decides which kind it has.
    const int count = buttons.GetKeys()->GetCount();
    for (int key = 0; key < count; ++key)
        LogOperations(os, items, buttons, key);
    return os;
}

std::ostream& OperationQuery::LogOperations(std::ostream& os) const
{
    ItemList items;
    Begin(os, items, "operations");
    for (const auto& module : _modules) {
        // Modules without buttons are left out silently here, whereas a request that names such a
        // module is refused with an exception.
        if (module->Has<ButtonsFeature>())
            LogOperations(os, items, module->Get<ButtonsFeature>());
    }
    return End(os);
}

std::ostream& OperationQuery::LogOperations(std::ostream& os, std::string_view module) const
{
    if (module.empty())
        return LogOperations(os);
    // The shared pointer is held in a local because both the head and the items read the module.
    const std::shared_ptr<Module> found = _modules.GetModule(module);
    // The check comes before Begin, so a refused module leaves the stream untouched. The name is
    // copied into a std::string to be joined to the message.
    if (!found->Has<ButtonsFeature>())
        throw DevireControllerException(ORU_SOURCE_INFO, "no buttons on " + std::string(module));
    ItemList items;
    Begin(os, items, "operations", *found);
    LogOperations(os, items, found->Get<ButtonsFeature>());
    return End(os);
}

} // namespace Oru::DevireController

std::string GetOperationName(unsigned short id)
{
    // Clearing bit 0 gives both ids of a pair one name: 6 stays 6 and 7 becomes 6. The mask is
    // computed as unsigned, and the cast back loses nothing.
    return Oru::DevireController::GetIconName(static_cast<unsigned short>(id & ~1u));
}

std::ostream& LogIconLocation(std::ostream& os, unsigned short location)
{
    // The number is written as a JSON string. No comma follows, so this must be the last member of
    // its object.
    return os << "\"location\": \"" << location << "\"\n";
}

// Writes members only, without braces, so the caller supplies the object around them. The button
// must refer to a module, as its name is read through the pointer.
std::ostream& LogAttributes(std::ostream& os, const Oru::DevireController::Button& button)
{
    using Oru::DevireController::Communication::WriteJsonEscaped;
    os << "\"module\": \"";
    WriteJsonEscaped(os, GetName(*button.module)) << "\",\n";
    // Two slots belong to each key, so halving gives the key index: slots 6 and 7 both give 3. The
    // location written at the end keeps the full slot and so still tells the two apart.
    os << "\"keyIndex\": \"" << button.slot / 2 << "\",\n";
    os << "\"key\": \"";
    WriteJsonEscaped(os, GetKeyName(button)) << "\",\n";
    return LogIconLocation(os, button.slot);
}
