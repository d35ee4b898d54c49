// The routes that list the icon names of the installed OLED pack, and the reading of the pack's header.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/DevireController/Communication/CivetWeb/IRouter.h"
#include "Oru/DevireController/ILogger.h"

#include <memory>
#include <string>

namespace Oru::DevireController {

namespace Communication {
class IServerResponse;
class ResponseFactory;
} // namespace Communication

class IModules;

// AddRoutes runs on the program's thread; the routes run on the web
// server's worker threads and read the published icon name tables, which a
// reading replaces as a whole before the routes are registered.
class IconQuery : public Communication::IRouter
{
public:
    static constexpr const char* DefaultPackPath = "/usr/share/oled.pack";

    // The logger may be null. The factory and the lookup must outlive the routes.
    IconQuery(ILogger* logger, Communication::ResponseFactory& factory, IModules& modules,
              std::string packPath = DefaultPackPath);

    // Reads the pack, then registers GET prefix/iconsNames, prefix/iconNameValue
    // and prefix/iconsList.
    // Threads: main.
    void AddRoutes(Communication::IWebServer& server, const std::string& prefix) override;
    // The name tables stay as they are.
    // Threads: main.
    void Remove(Communication::IWebServer& server, const std::string& prefix) override;

    // Publishes new name tables from the pack's header sector. A missing or
    // short file changes nothing; a rejected header is logged and changes
    // nothing; a name that runs past the used bytes is logged, and the names
    // before it are published by id only. Throws nothing.
    // Threads: main.
    void ReadOledPack();

    // The pack's names in name order, as JSON.
    // Threads: web.
    std::unique_ptr<Communication::IServerResponse> GetIconsNames(Communication::IConnection& connection) const;
    // The pack's names with their ids in pack order, as JSON.
    // Threads: web.
    std::unique_ptr<Communication::IServerResponse> GetIconsNameValue(Communication::IConnection& connection) const;
    // One "<name> <id>" line per pack name in pack order.
    // Threads: web.
    std::unique_ptr<Communication::IServerResponse> GetIconsList(Communication::IConnection& connection) const;

private:
    ILogger* const _logger;
    Communication::ResponseFactory& _factory;
    // The routes do not use it.
    [[maybe_unused]] IModules& _modules;
    const std::string _packPath;
};

} // namespace Oru::DevireController
