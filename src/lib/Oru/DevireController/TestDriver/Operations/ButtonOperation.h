// The route group that sets the OLED icon of one button; a program derives it to register the route.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/DevireController/Communication/CivetWeb/IRouter.h"
#include "Oru/DevireController/ILogger.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Oru::DevireController {

namespace Communication {
class IServerResponse;
class ResponseFactory;
} // namespace Communication

class IModules;
struct Button;

// A query "KeyName[,Shift],Icon[,AlternateIcon]" sets the top icon slot of
// the key's button, or with the word shift (any letter case) its bottom
// slot; without an alternate icon the alternate is the icon. Icons are
// named as in the installed OLED pack. No bundle mounts this group: a
// program derives a class that implements Remove (removing prefix/button).
// The route would run on the web server's worker threads and mark the icons
// in the feature for the main loop's next write pass, like the LED routes.
class ButtonOperation : public Communication::IRouter
{
public:
    using Response = std::unique_ptr<Communication::IServerResponse>;

    // The first of these that occurs in a query separates its arguments.
    static constexpr std::string_view Separators = " ,+=:";
    static constexpr const char* Usage = "Specify arguments ?KeyName,[Shift,]IconName";

    // The logger may be null (nothing is logged). The factory and the lookup
    // must outlive the route.
    ButtonOperation(ILogger* logger, Communication::ResponseFactory& factory, IModules& modules);

    // Registers PATCH prefix/button.
    // Threads: main.
    void AddRoutes(Communication::IWebServer& server, const std::string& prefix) override;
    // Threads: main.
    void Remove(Communication::IWebServer& server, const std::string& prefix) override = 0;

    // Set of the URL-decoded query; "OK".
    // Threads: web.
    Response Set(Communication::IConnection& connection);
    // Threads: main, web.
    void Set(std::string_view text);
    // Two to four arguments in the usage's form, else PreCondition ending
    // with the usage text.
    // Threads: main, web.
    void Set(std::vector<std::string_view>&& arguments);
    // With the shift word as `second`, the icon is `fourth`; otherwise the
    // icon is `second` and the shift word may be `fourth`. `third` names the
    // alternate icon. A name that no pack icon has is PreCondition
    // "icon >= 0 Unknown icon <name>"; an unknown key fails the lookup.
    // Threads: main, web.
    void Set(std::string_view keyName, std::string_view second, std::string_view third, std::string_view fourth);
    // The top icon of the button's key, or with `shift` its bottom icon, in
    // the module's icon buttons (a module without them fails the feature
    // lookup); a key that shows no icons ignores it.
    // Threads: main, web.
    void Set(const Button& button, uint16_t icon, uint16_t alternate, bool shift);

private:
    [[maybe_unused]] ILogger* const _logger;
    Communication::ResponseFactory& _factory;
    IModules& _modules;
};

} // namespace Oru::DevireController
