// The routes that report the LED colours of the modules: all LEDs, one module's and one button's.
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

class ILedsPrinter;

// AddRoutes and Remove run on the program's thread; the routes run on the web
// server's worker threads, several at a time, and only read the features.
class LedsQuery : public Communication::IRouter
{
public:
    // The logger may be null. The factory and the printer must outlive the routes.
    LedsQuery(ILogger* logger, Communication::ResponseFactory& factory, ILedsPrinter& printer);

    // GET prefix/leds and prefix/led.
    // Threads: main.
    void AddRoutes(Communication::IWebServer& server, const std::string& prefix) override;
    // Removes both uris with every method on them.
    // Threads: main.
    void Remove(Communication::IWebServer& server, const std::string& prefix) override;

    // The raw query: colour names and at most one module name between '+'.
    // Threads: web.
    std::unique_ptr<Communication::IServerResponse> GetLeds(Communication::IConnection& connection);
    // The raw query: a button name (a key name or an icon shown on a key).
    // Threads: web.
    std::unique_ptr<Communication::IServerResponse> GetLed(Communication::IConnection& connection);

private:
    [[maybe_unused]] ILogger* const _logger;
    Communication::ResponseFactory& _factory;
    ILedsPrinter& _printer;
};

} // namespace Oru::DevireController
