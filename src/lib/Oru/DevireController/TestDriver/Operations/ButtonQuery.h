// The routes that report the keys and buttons of the connected modules.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/DevireController/Communication/CivetWeb/IRouter.h"
#include "Oru/DevireController/ILogger.h"
#include "Oru/DevireController/TestDriver/Operations/ButtonPrinter.h"

#include <memory>
#include <string>

namespace Oru::DevireController {

namespace Communication {
class IServerResponse;
class ResponseFactory;
} // namespace Communication

class ButtonsPrinter;
class IModules;

// The routes run on the web server's worker threads, several at a time:
// each request writes its document with a copy of the configured button
// printer and a buttons printer of its own over it, reset to the default
// options, so that requests share no counters or options.
class ButtonQuery : public Communication::IRouter
{
public:
    using Response = std::unique_ptr<Communication::IServerResponse>;

    // The logger may be null (nothing is logged). The factory, the lookup and
    // the printer must outlive the routes.
    ButtonQuery(ILogger* logger, Communication::ResponseFactory& factory, IModules& modules,
                const ButtonPrinter& printer);

    // Registers GET prefix/buttons, prefix/button, prefix/keys and prefix/keys/brief.
    // Threads: main.
    void AddRoutes(Communication::IWebServer& server, const std::string& prefix) override;
    // Threads: main.
    void Remove(Communication::IWebServer& server, const std::string& prefix) override;

    // The query (not URL-decoded) is empty for every module's buttons, an
    // option text for every module's buttons with those options, otherwise
    // a module name.
    // Threads: web.
    Response GetButtons(Communication::IConnection& connection) const;
    // The button named by the query.
    // Threads: web.
    Response GetButton(Communication::IConnection& connection) const;
    // Every module's inputs for an empty query, else those of the module it names.
    // Threads: web.
    Response GetKeys(Communication::IConnection& connection) const;
    // Every module's inputs with one letter per key; the query is not used.
    // Threads: web.
    Response GetKeysBrief(Communication::IConnection& connection) const;

private:
    template <class Write>
    Response Answer(Communication::IConnection& connection, Write&& write) const;

    [[maybe_unused]] ILogger* const _logger;
    Communication::ResponseFactory& _factory;
    IModules& _modules;
    const ButtonPrinter& _printer;
};

} // namespace Oru::DevireController
