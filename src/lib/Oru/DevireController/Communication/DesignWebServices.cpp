// The design bundle: its printers and route groups, built in order, all mounted under "/controller".
#include "Oru/DevireController/Communication/DesignWebServices.h"

namespace Oru::DevireController::Communication {

namespace {

// Appended to the caller's prefix as it stands, so "/api" gives "/api/controller" and an empty
// prefix gives "/controller".
const char* const ControllerPrefix = "/controller";

// Returns the printer by value so that the constructor can set its options inside the initializer
// list, before the button query receives it.
ButtonPrinter DefaultButtonPrinter()
{
    ButtonPrinter printer;
    printer.SetDefaultOptions();
    return printer;
}

} // namespace

// Members are built in the order the class declares them, whatever the order here. Each printer
// must stay declared ahead of the members that take it: _ledPrinter before _ledsPrinter, that one
// before _ledsQuery, and _buttonPrinter before _buttonQuery.
DesignWebServices::DesignWebServices(ResponseFactory& factory, IModules& modules, ILogger* logger,
                                     DesignWebServicesSettings settings)
    : _modules(modules), _logger(logger), _keysMappingQuery(logger, factory, modules, settings.keysMappingPath),
      _ledPrinter(), _ledsPrinter(modules, _ledPrinter), _ledOperation(logger, factory, modules),
      _paletteOperation(logger, factory), _ledsQuery(logger, factory, _ledsPrinter),
      _iconQuery(logger, factory, modules, settings.oledPackPath), _oledQuery(logger, factory, modules),
      _oledOperation(logger, factory, modules), _operationQuery(logger, factory, modules),
      _buttonPrinter(DefaultButtonPrinter()), _buttonQuery(logger, factory, modules, _buttonPrinter)
{
}

void DesignWebServices::AddRoutes(IWebServer& server, const std::string& prefix)
{
    const std::string controller = prefix + ControllerPrefix;
    _keysMappingQuery.AddRoutes(server, controller);
    _paletteOperation.AddRoutes(server, controller);
    _ledsQuery.AddRoutes(server, controller);
    _ledOperation.AddRoutes(server, controller);
    _iconQuery.AddRoutes(server, controller);
    _oledOperation.AddRoutes(server, controller);
    _oledQuery.AddRoutes(server, controller);
    _operationQuery.AddRoutes(server, controller);
    _buttonQuery.AddRoutes(server, controller);
}

// The path is rebuilt from the argument and not remembered, so the prefix must be the one given to
// AddRoutes. A group added there needs its line here too, or its handlers outlast the bundle.
void DesignWebServices::Remove(IWebServer& server, const std::string& prefix)
{
    const std::string controller = prefix + ControllerPrefix;
    _keysMappingQuery.Remove(server, controller);
    _paletteOperation.Remove(server, controller);
    _ledsQuery.Remove(server, controller);
    _ledOperation.Remove(server, controller);
    _iconQuery.Remove(server, controller);
    _oledOperation.Remove(server, controller);
    _oledQuery.Remove(server, controller);
    _operationQuery.Remove(server, controller);
    _buttonQuery.Remove(server, controller);
}

// Passes a copy of the stored settings, so repeated calls start from the same paths.
std::shared_ptr<DesignWebServices> DesignWebServicesFactory::Create() const
{
    return std::make_shared<DesignWebServices>(_factory, _modules, _logger, _settings);
}

} // namespace Oru::DevireController::Communication
