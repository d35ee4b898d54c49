// The button icon route: query arguments read as a key, the shift word and icon names.
#include "Oru/DevireController/TestDriver/Operations/ButtonOperation.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/Button.h"
#include "Oru/DevireController/TestDriver/Operations/IModules.h"
#include "Oru/DevireController/TestDriver/Operations/IconNames.h"
#include "Oru/DevireController/Web/Request.h"
#include "Oru/DevireController/Web/Split.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/ToLower.h"

#include <string>

namespace Oru::DevireController {

using Communication::IConnection;

namespace {

const char* const ButtonUri = "/button";

bool IsShift(std::string_view text)
{
    return Oru::Wy::Core::ToLower(text) == "shift";
}

uint16_t IconId(std::string_view name)
{
    const int icon = GetIconIndex(name);
    PRECONDITION(icon >= 0, "Unknown icon " + std::string(name));
    return static_cast<uint16_t>(icon);
}

} // namespace

ButtonOperation::ButtonOperation(ILogger* logger, Communication::ResponseFactory& factory, IModules& modules)
    : _logger(logger), _factory(factory), _modules(modules)
{
}

void ButtonOperation::AddRoutes(Communication::IWebServer& server, const std::string& prefix)
{
    server.AddPatchHandler(prefix + ButtonUri, [this](IConnection& connection) { return Set(connection); });
}

ButtonOperation::Response ButtonOperation::Set(IConnection& connection)
{
    Set(std::string_view(Communication::GetDecodedQuery(connection)));
    return _factory.CreateSuccess(connection, "OK", "text/plain");
}

void ButtonOperation::Set(std::string_view text)
{
    // The first separator in the list's order that occurs anywhere; none: one argument, which may be empty.
    const char separator = Communication::FindSeparator(text, Separators);
    if (separator == '\0')
        Set(std::vector<std::string_view>{text});
    else
        Set(Communication::Split(text, separator));
}

void ButtonOperation::Set(std::vector<std::string_view>&& arguments)
{
    const std::size_t count = arguments.size();
    const bool shift = count >= 2 && IsShift(arguments[1]);
    // Key and icon; key, icon and alternate; key, shift and icon; key, shift, icon and alternate.
    const bool fits = shift ? count == 3 || count == 4 : count == 2 || count == 3;
    PRECONDITION(fits, Usage);
    if (!shift)
        Set(arguments[0], arguments[1], count == 3 ? arguments[2] : arguments[1], std::string_view());
    else
        Set(arguments[0], arguments[1], count == 4 ? arguments[3] : arguments[2], arguments[2]);
}

void ButtonOperation::Set(std::string_view keyName, std::string_view second, std::string_view third,
                          std::string_view fourth)
{
    const Button button = _modules.GetButton(keyName);
    const bool shiftFirst = IsShift(second);
    const bool shift = shiftFirst || IsShift(fourth);
    const std::string_view iconName = shiftFirst ? fourth : second;
    Set(button, IconId(iconName), IconId(third), shift);
}

void ButtonOperation::Set(const Button& button, uint16_t icon, uint16_t alternate, bool shift)
{
    // The top and bottom setters take the key on every kind of icon buttons;
    // a button found by its bottom icon has the odd slot of the same key.
    auto& buttons = button.module->Get<Features::IconButtonsFeature>();
    const auto key = static_cast<uint16_t>(button.slot / 2);
    if (shift)
        buttons.SetBottomIcon(key, icon, alternate);
    else
        buttons.SetTopIcon(key, icon, alternate);
}

} // namespace Oru::DevireController
