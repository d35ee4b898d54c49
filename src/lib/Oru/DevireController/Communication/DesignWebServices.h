// The design web services: the bundle of the key-mapping, palette, LED, icon, OLED, operation and button routes, and its factory.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/IRouter.h"
#include "Oru/DevireController/ILogger.h"
#include "Oru/DevireController/TestDriver/Operations/ButtonPrinter.h"
#include "Oru/DevireController/TestDriver/Operations/ButtonQuery.h"
#include "Oru/DevireController/TestDriver/Operations/IconQuery.h"
#include "Oru/DevireController/TestDriver/Operations/KeysMappingQuery.h"
#include "Oru/DevireController/TestDriver/Operations/LedOperation.h"
#include "Oru/DevireController/TestDriver/Operations/LedPrinter.h"
#include "Oru/DevireController/TestDriver/Operations/LedsPrinter.h"
#include "Oru/DevireController/TestDriver/Operations/LedsQuery.h"
#include "Oru/DevireController/TestDriver/Operations/OledOperation.h"
#include "Oru/DevireController/TestDriver/Operations/OledQuery.h"
#include "Oru/DevireController/TestDriver/Operations/OperationQuery.h"
#include "Oru/DevireController/TestDriver/Operations/PaletteOperation.h"

#include <memory>
#include <string>

namespace Oru::DevireController {
class IModules;
}

namespace Oru::DevireController::Communication {

class ResponseFactory;

// The files that mounting the design bundle reads; tests give their own.
struct DesignWebServicesSettings
{
    std::string keysMappingPath = KeysMappingQuery::DefaultFilePath;
    std::string oledPackPath = IconQuery::DefaultPackPath;
};

// Its members refer to earlier members, in the order declared. Its route
// handlers point into the bundle: it must outlive the routes it added
// (Remove them, or stop the server, before releasing it). Held by a shared
// pointer, never copied or moved. The printers it holds are the configured
// ones that the LED and button routes copy for each document.
class DesignWebServices : public IRouter
{
public:
    // The logger may be null. The factory and the lookup must outlive the bundle.
    DesignWebServices(ResponseFactory& factory, IModules& modules, ILogger* logger,
                      DesignWebServicesSettings settings = {});

    DesignWebServices(const DesignWebServices&) = delete;
    DesignWebServices& operator=(const DesignWebServices&) = delete;

    // Under prefix/controller, in this order: key mapping, palette, LED
    // lists, LED changes, icon names (reading the OLED pack), OLED contrast,
    // OLED documents, operations, buttons.
    // Threads: main.
    void AddRoutes(IWebServer& server, const std::string& prefix) override;
    // Threads: main.
    void Remove(IWebServer& server, const std::string& prefix) override;

private:
    [[maybe_unused]] IModules& _modules;
    [[maybe_unused]] ILogger* const _logger;
    KeysMappingQuery _keysMappingQuery;
    LedPrinter _ledPrinter;
    LedsPrinter _ledsPrinter;
    LedOperation _ledOperation;
    PaletteOperation _paletteOperation;
    LedsQuery _ledsQuery;
    IconQuery _iconQuery;
    OledQuery _oledQuery;
    OledOperation _oledOperation;
    OperationQuery _operationQuery;
    ButtonPrinter _buttonPrinter;
    ButtonQuery _buttonQuery;
};

// Keeps its arguments; each Create makes a new bundle from them.
class DesignWebServicesFactory
{
public:
    DesignWebServicesFactory(ResponseFactory& factory, IModules& modules, ILogger* logger,
                             DesignWebServicesSettings settings = {})
        : _factory(factory), _modules(modules), _logger(logger), _settings(std::move(settings))
    {
    }

    // Threads: main.
    std::shared_ptr<DesignWebServices> Create() const;

private:
    ResponseFactory& _factory;
    IModules& _modules;
    ILogger* const _logger;
    const DesignWebServicesSettings _settings;
};

} // namespace Oru::DevireController::Communication
