// The routes that show the system palette and change one of its colours.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/DevireController/Communication/CivetWeb/IRouter.h"
#include "Oru/DevireController/Features/ColorRgb.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/ILogger.h"

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace Oru::DevireController {

namespace Communication {
class IServerResponse;
class ResponseFactory;
} // namespace Communication

// AddRoutes and Remove run on the program's thread; the routes run on the web
// server's worker threads. The process-wide palette locks every access itself.
class PaletteOperation : public Communication::IRouter
{
public:
    // The logger may be null. The factory must outlive the routes.
    PaletteOperation(ILogger* logger, Communication::ResponseFactory& factory);

    // GET prefix/palette, PATCH prefix/color and PATCH prefix/palette.
    // Threads: main.
    void AddRoutes(Communication::IWebServer& server, const std::string& prefix) override;
    // Threads: main.
    void Remove(Communication::IWebServer& server, const std::string& prefix) override;

    // Threads: web.
    std::unique_ptr<Communication::IServerResponse> Get(Communication::IConnection& connection) const;
    // The same as SetColor.
    // Threads: web.
    std::unique_ptr<Communication::IServerResponse> Set(Communication::IConnection& connection) const;
    // The URL-decoded query: a colour name and six hexadecimal digits,
    // separated by the first of ',', '+', ' ', '=' and ':' that it holds.
    // Answers "OK".
    // Threads: web.
    std::unique_ptr<Communication::IServerResponse> SetColor(Communication::IConnection& connection) const;
    // Threads: web.
    static void SetColor(std::string_view text);
    // Exactly two arguments, else PreCondition "count == 2 Specify color name & rgb in hexadecimal".
    // Threads: web.
    static void SetColor(const std::vector<std::string_view>& arguments);
    // The name is parsed before the RGB text.
    // Threads: web.
    static void SetColor(std::string_view name, std::string_view rgb);
    // A palette colour only (PreCondition "color < SystemColor::Any").
    // Threads: web.
    static void SetColor(Features::SystemColor color, const Features::ColorRgb& rgb);

    // The palette body without its braces.
    // Threads: any.
    std::ostream& Print(std::ostream& os) const;

private:
    [[maybe_unused]] ILogger* const _logger;
    Communication::ResponseFactory& _factory;
};

} // namespace Oru::DevireController
