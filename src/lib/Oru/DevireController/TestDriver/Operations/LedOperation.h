// The routes that change the LEDs of the connected modules and the intensity of the system palette.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/DevireController/Communication/CivetWeb/IRouter.h"
#include "Oru/DevireController/Features/ColorRgb.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/ILogger.h"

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

// Keeps no state: the routes run on the web server's worker threads and
// store colours in the LED features (which mark them for the main loop's
// next write pass) and the intensity in the process-wide palette. A request
// that fails keeps the changes made before the failure.
//
// A query names a target, a colour and a blink colour: "[target,]colour[,blink]".
// The target is empty (every module), "F-Keys" (F1 to F10), a module name or
// a button name; the colour is empty (white), a system colour (a digit or a
// name) or six hexadecimal digits; the blink colour is empty (steady), starts
// with "blink" (blinks with off) or is a colour of the same kind.
class LedOperation : public Communication::IRouter
{
public:
    using Response = std::unique_ptr<Communication::IServerResponse>;

    // The first of these that occurs in a query separates its arguments.
    static constexpr std::string_view Separators = " ,+=:";
    static constexpr const char* FunctionKeys = "F-Keys";

    // The logger may be null (nothing is logged). The factory and the lookup
    // must outlive the routes.
    LedOperation(ILogger* logger, Communication::ResponseFactory& factory, IModules& modules);

    // Registers PATCH prefix/leds and prefix/led, GET and PATCH prefix/led/intensity.
    // Threads: main.
    void AddRoutes(Communication::IWebServer& server, const std::string& prefix) override;
    // Removes the three uris with every method on them.
    // Threads: main.
    void Remove(Communication::IWebServer& server, const std::string& prefix) override;

    // Set of the URL-decoded query; "OK".
    // Threads: web.
    Response SetLeds(Communication::IConnection& connection);
    // The "ledIntensity" document.
    // Threads: web.
    Response GetIntensity(Communication::IConnection& connection) const;
    // SetIntensity of the URL-decoded query; "OK".
    // Threads: web.
    Response SetIntensity(Communication::IConnection& connection);

    // Threads: main, web.
    void Set(std::string_view text);
    // No argument: PreCondition "count Specify arguments ?[ModuleName,]color[,blinkColor]".
    // A first argument that is neither empty nor a target is the colour of
    // every module; a single target is also the colour.
    // Threads: main, web.
    void Set(std::vector<std::string_view>&& arguments);
    // "F-Keys", a module name or a button name.
    // Threads: any.
    bool IsButtonOrModule(std::string_view name) const;
    // Threads: main, web.
    void Set(std::string_view target, std::string_view colorText, std::string_view blinkText);
    // The blink text as a system colour (SystemColorHelper::Parse).
    // Threads: main, web.
    void Set(std::string_view target, Features::SystemColor color, std::string_view blinkText);
    // Both texts as six hexadecimal digits (PreCondition "valid Invalid color <text>").
    // Threads: main, web.
    void SetRgb(std::string_view target, std::string_view colorText, std::string_view blinkText);
    // An unknown target is PreCondition "key Unknown module or button <target>";
    // a system colour above NetPlaylist the palette's PreCondition.
    // Threads: main, web.
    void Set(std::string_view target, Features::SystemColor color, Features::SystemColor alternate);
    // Threads: main, web.
    void Set(std::string_view target, const Features::ColorRgb& color, const Features::ColorRgb& alternate);
    // Every module with LEDs, in list order.
    // Threads: main, web.
    void Set(Features::SystemColor color, Features::SystemColor alternate);
    // Threads: main, web.
    void Set(const Features::ColorRgb& color, const Features::ColorRgb& alternate);
    // F1 to F10 in order; a key that no module has fails the lookup after
    // the keys before it were set.
    // Threads: main, web.
    void SetFunctionKeys(Features::SystemColor color, Features::SystemColor alternate);
    // Threads: main, web.
    void SetFunctionKeys(const Features::ColorRgb& color, const Features::ColorRgb& alternate);
    // ToInt of the text.
    // Threads: main, web.
    void SetIntensity(std::string_view text);
    // 0 to 3, else the palette's PreCondition.
    // Threads: main, web.
    void SetIntensity(int intensity);

private:
    [[maybe_unused]] ILogger* const _logger;
    Communication::ResponseFactory& _factory;
    IModules& _modules;
};

} // namespace Oru::DevireController
