// The info web services: the bundle of the module routes, and its factory.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/IRouter.h"
#include "Oru/DevireController/ILogger.h"
#include "Oru/DevireController/TestDriver/Operations/ModuleQuery.h"

#include <memory>
#include <string>

namespace Oru::DevireController {
class IModules;
}

namespace Oru::DevireController::Communication {

class ResponseFactory;

// Its route handlers point into the bundle: it must outlive the routes it
// added (Remove them, or stop the server, before releasing it). Held by a
// shared pointer, never copied or moved.
class InfoWebServices : public IRouter
{
public:
    // The logger may be null. The factory and the lookup must outlive the bundle.
    InfoWebServices(ResponseFactory& factory, IModules& modules, ILogger* logger);

    InfoWebServices(const InfoWebServices&) = delete;
    InfoWebServices& operator=(const InfoWebServices&) = delete;

    // The module routes under prefix/controller.
    // Threads: main.
    void AddRoutes(IWebServer& server, const std::string& prefix) override;
    // Threads: main.
    void Remove(IWebServer& server, const std::string& prefix) override;

private:
    [[maybe_unused]] IModules& _modules;
    [[maybe_unused]] ILogger* const _logger;
    ModuleQuery _moduleQuery;
};

// Keeps its arguments; each Create makes a new bundle from them.
class InfoWebServicesFactory
{
public:
    InfoWebServicesFactory(ResponseFactory& factory, IModules& modules, ILogger* logger)
        : _factory(factory), _modules(modules), _logger(logger)
    {
    }

    // Threads: main.
    std::shared_ptr<InfoWebServices> Create() const;

private:
    ResponseFactory& _factory;
    IModules& _modules;
    ILogger* const _logger;
};

} // namespace Oru::DevireController::Communication
