// The route that changes the OLED contrast of one module or of all modules.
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

namespace Features {
class OledFeature;
}

class IModules;

// AddRoutes and Remove run on the program's thread; the route runs on the web
// server's worker threads. It only stores the contrast in the features, which
// mark it; the program's next write pass sends it.
class OledOperation : public Communication::IRouter
{
public:
    // The logger may be null. The factory and the lookup must outlive the route.
    OledOperation(ILogger* logger, Communication::ResponseFactory& factory, IModules& modules);

    // PATCH prefix/oled/contrast.
    // Threads: main.
    void AddRoutes(Communication::IWebServer& server, const std::string& prefix) override;
    // Threads: main.
    void Remove(Communication::IWebServer& server, const std::string& prefix) override;

    // The URL-decoded query: a value, or a module and a value separated by
    // the first of space, ',', '+', '=' and ':' that it holds. Answers "OK".
    // Threads: web.
    std::unique_ptr<Communication::IServerResponse> Contrast(Communication::IConnection& connection);
    // One argument: the value for every module; two or more: module and value.
    // Threads: web.
    void Contrast(const std::vector<std::string_view>& arguments);
    // Threads: web.
    void Contrast(std::string_view value);
    // The value is parsed first; an empty module or "all" means every module.
    // Threads: web.
    void Contrast(std::string_view module, std::string_view value);
    // Every module with an OLED; the others are skipped.
    // Threads: web.
    void Contrast(uint8_t value);
    // Threads: web.
    static void Contrast(Features::OledFeature& oled, uint8_t value);

    // GetByte(ToInt(text)).
    // Threads: any.
    static uint8_t GetContrast(std::string_view text);
    // The low 8 bits; PreCondition "value <= 255" above 255.
    // Threads: any.
    static uint8_t GetByte(int value);

private:
    [[maybe_unused]] ILogger* const _logger;
    Communication::ResponseFactory& _factory;
    IModules& _modules;
};

} // namespace Oru::DevireController
