// The routes that list the operations (icon names) of the keys and find where one operation sits.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/DevireController/Communication/CivetWeb/IRouter.h"
#include "Oru/DevireController/ILogger.h"

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace Oru::DevireController {

namespace Communication {
class IServerResponse;
class ResponseFactory;
} // namespace Communication

namespace Features {
class ButtonsFeature;
class IconButtonsFeature;
} // namespace Features

class IModules;
class ItemList;
class Module;
struct Button;

// AddRoutes and Remove run on the program's thread; the routes run on the web
// server's worker threads, several at a time, and only read the modules and
// the icon name tables. Each document counts its items in an ItemList of its own.
class OperationQuery : public Communication::IRouter
{
public:
    // The logger may be null. The factory and the lookup must outlive the routes.
    OperationQuery(ILogger* logger, Communication::ResponseFactory& factory, IModules& modules);

    // GET prefix/operationsNames, prefix/operations and prefix/operation.
    // Threads: main.
    void AddRoutes(Communication::IWebServer& server, const std::string& prefix) override;
    // Threads: main.
    void Remove(Communication::IWebServer& server, const std::string& prefix) override;

    // The pack's icon names of even ids not beginning with "empty", one per line.
    // Threads: web.
    std::unique_ptr<Communication::IServerResponse> GetOperationsNames(Communication::IConnection& connection) const;
    // The raw query: empty, or a module name.
    // Threads: web.
    std::unique_ptr<Communication::IServerResponse> GetOperations(Communication::IConnection& connection) const;
    // The raw query: an operation (icon) name or a key name.
    // Threads: web.
    std::unique_ptr<Communication::IServerResponse> GetOperation(Communication::IConnection& connection) const;

    // Reset the list and write the document's head.
    // Threads: any.
    static std::ostream& Begin(std::ostream& os, ItemList& items, std::string_view name);
    // Threads: any.
    static std::ostream& Begin(std::ostream& os, ItemList& items, std::string_view name, const Module& module);
    // Threads: any.
    static std::ostream& End(std::ostream& os);

    // The quoted operation name of an id other than 0 and 100; nothing for those.
    // Threads: any.
    static std::ostream& LogOperation(std::ostream& os, ItemList& items, unsigned short id);
    // The top and bottom icon's operations of an icon button; nothing for a key below the first one.
    // Threads: any.
    static std::ostream& LogOperations(std::ostream& os, ItemList& items, const Features::IconButtonsFeature& buttons,
                                       int key);
    // An icon button's operations, else the quoted key name.
    // Threads: any.
    static std::ostream& LogOperations(std::ostream& os, ItemList& items, const Features::ButtonsFeature& buttons,
                                       int key);
    // Every key of the feature.
    // Threads: any.
    static std::ostream& LogOperations(std::ostream& os, ItemList& items, const Features::ButtonsFeature& buttons);
    // The document of every module with buttons.
    // Threads: web.
    std::ostream& LogOperations(std::ostream& os) const;
    // Empty: every module; otherwise the named module's document, which
    // DevireControllerException "no buttons on <module>" refuses for a
    // module without buttons.
    // Threads: web.
    std::ostream& LogOperations(std::ostream& os, std::string_view module) const;

private:
    [[maybe_unused]] ILogger* const _logger;
    Communication::ResponseFactory& _factory;
    IModules& _modules;
};

} // namespace Oru::DevireController

// None of these keeps state. Threads: any.

// The icon name of the id with bit 0 cleared: a selected icon is listed under its plain icon.
std::string GetOperationName(unsigned short id);
// "\"location\": \"<location>\"\n".
std::ostream& LogIconLocation(std::ostream& os, unsigned short location);
// The module's display name, the key index (location / 2), the key name and
// the location, each a quoted line; names are JSON-escaped.
std::ostream& LogAttributes(std::ostream& os, const Oru::DevireController::Button& button);
