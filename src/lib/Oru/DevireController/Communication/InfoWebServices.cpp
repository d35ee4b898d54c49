// The info bundle: the module routes under "/controller".
#include "Oru/DevireController/Communication/InfoWebServices.h"

namespace Oru::DevireController::Communication {

namespace {

const char* const ControllerPrefix = "/controller";

} // namespace

// The module query is the one member that uses the arguments to serve routes; it gets the same
// factory and lookup references.
InfoWebServices::InfoWebServices(ResponseFactory& factory, IModules& modules, ILogger* logger)
    : _modules(modules), _logger(logger), _moduleQuery(logger, factory, modules)
{
}

void InfoWebServices::AddRoutes(IWebServer& server, const std::string& prefix)
{
    _moduleQuery.AddRoutes(server, prefix + ControllerPrefix);
}

// Needs the prefix that AddRoutes was given, because the mounted path is computed again and not
// stored.
void InfoWebServices::Remove(IWebServer& server, const std::string& prefix)
{
    _moduleQuery.Remove(server, prefix + ControllerPrefix);
}

// The caller shares ownership of the result; the factory keeps no pointer to it.
std::shared_ptr<InfoWebServices> InfoWebServicesFactory::Create() const
{
    return std::make_shared<InfoWebServices>(_factory, _modules, _logger);
}

} // namespace Oru::DevireController::Communication
