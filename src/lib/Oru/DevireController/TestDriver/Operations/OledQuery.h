// The routes that report what the modules' OLEDs show: their icons, all OLEDs or one.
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
class OledFeature;
}

class IModules;
class ItemList;
class Module;

// AddRoutes and Remove run on the program's thread; the routes run on the web
// server's worker threads, several at a time, and only read the features.
// Each document counts its items in an ItemList of its own.
class OledQuery : public Communication::IRouter
{
public:
    // The logger may be null. The factory and the lookup must outlive the routes.
    OledQuery(ILogger* logger, Communication::ResponseFactory& factory, IModules& modules);

    // GET prefix/oled/icons, prefix/oleds and prefix/oled.
    // Threads: main.
    void AddRoutes(Communication::IWebServer& server, const std::string& prefix) override;
    // Threads: main.
    void Remove(Communication::IWebServer& server, const std::string& prefix) override;

    // The raw query: empty, or a module name.
    // Threads: web.
    std::unique_ptr<Communication::IServerResponse> GetDisplayedIcons(Communication::IConnection& connection) const;
    // Threads: web.
    std::unique_ptr<Communication::IServerResponse> GetOleds(Communication::IConnection& connection) const;
    // The raw query: empty (all OLEDs), or a module name.
    // Threads: web.
    std::unique_ptr<Communication::IServerResponse> GetOled(Communication::IConnection& connection) const;

    // Resets the list and writes the document's head.
    // Threads: any.
    static std::ostream& Begin(std::ostream& os, ItemList& items, std::string_view name);
    // Threads: any.
    static std::ostream& End(std::ostream& os);

    // The "icons" array of every slot.
    // Threads: any.
    static std::ostream& LogIcons(std::ostream& os, const Features::OledFeature& oled);
    // Threads: web.
    std::ostream& LogIcons(std::ostream& os) const;
    // PreCondition... from Module::Get when the module has no OLED.
    // Threads: web.
    static std::ostream& LogIcons(std::ostream& os, const Module& module);
    // Empty: every module; otherwise the module that the lookup names.
    // Threads: web.
    std::ostream& LogIcons(std::ostream& os, std::string_view module) const;

    // One OLED object.
    // Threads: any.
    static std::ostream& LogOled(std::ostream& os, const Features::OledFeature& oled);
    // Threads: web.
    static std::ostream& LogOled(std::ostream& os, const Module& module);
    // Empty: the OLEDs document; otherwise the named module's OLED object.
    // Threads: web.
    std::ostream& LogOled(std::ostream& os, std::string_view module) const;
    // Threads: web.
    std::ostream& LogOleds(std::ostream& os) const;

private:
    static std::ostream& LogIconsItem(std::ostream& os, ItemList& items, const Features::OledFeature& oled);

    [[maybe_unused]] ILogger* const _logger;
    Communication::ResponseFactory& _factory;
    IModules& _modules;
};

} // namespace Oru::DevireController

// None of these keeps state. Threads: any.

// "Lever" for the T-bar OLED (the one with a progress bar); otherwise "F5-W7"
// for 14 slots, "F5-2x5" for 20 and an empty text for any other count.
std::string GetName(const Oru::DevireController::Features::OledFeature& oled);
// "\"iconIndex\": <id>,\n\"iconName\": \"<name>\"\n", the name JSON-escaped.
std::ostream& PrintIconAttributes(std::ostream& os, unsigned short icon);
// The attributes between braces.
std::ostream& PrintIcon(std::ostream& os, unsigned short icon);
