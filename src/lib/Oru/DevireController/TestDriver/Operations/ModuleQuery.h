// The routes that report the connected modules: their count, their list and one module by name.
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

class IModules;
class Module;
class ModuleInformation;

// Keeps no state: the routes run on the web server's worker threads,
// several at a time, and take the module list as it is at that moment (a
// module that leaves between the count and the listing makes them differ).
class ModuleQuery : public Communication::IRouter
{
public:
    // The logger may be null (nothing is logged). The factory and the lookup
    // must outlive the routes.
    ModuleQuery(ILogger* logger, Communication::ResponseFactory& factory, IModules& modules);

    // Registers GET prefix/moduleCount, prefix/modules and prefix/module.
    // Threads: main.
    void AddRoutes(Communication::IWebServer& server, const std::string& prefix) override;
    // Threads: main.
    void Remove(Communication::IWebServer& server, const std::string& prefix) override;

    // The panel's serial number: the environment variable serialNumber,
    // read on every call; empty when unset.
    // Threads: any.
    std::string Serial() const;

    // The "module" object, without a line feed after its closing brace.
    // Threads: any.
    std::ostream& LogModule(std::ostream& os, const Module& module) const;
    // The module that the lookup's GetModule finds (PreCondition for none).
    // Threads: any.
    std::ostream& LogModule(std::ostream& os, std::string_view name) const;
    // The "name" member, then Log's members.
    // Threads: any.
    std::ostream& LogModuleAttributes(std::ostream& os, const Module& module) const;
    // The "type", "position", "positionLetters", "serial", "firmware",
    // "hardware" and "state" members; a state outside the table is named as
    // state 0.
    // Threads: any.
    static std::ostream& Log(std::ostream& os, const ModuleInformation& information);

    // The count as text.
    // Threads: web.
    std::unique_ptr<Communication::IServerResponse> GetModuleCount(Communication::IConnection& connection) const;
    // The "modules" document in listing order.
    // Threads: web.
    std::unique_ptr<Communication::IServerResponse> GetModules(Communication::IConnection& connection) const;
    // The module named by the query as it arrives (not URL-decoded).
    // Threads: web.
    std::unique_ptr<Communication::IServerResponse> GetModule(Communication::IConnection& connection) const;

private:
    [[maybe_unused]] ILogger* const _logger;
    Communication::ResponseFactory& _factory;
    IModules& _modules;
};

} // namespace Oru::DevireController
