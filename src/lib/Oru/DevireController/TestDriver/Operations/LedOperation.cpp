// The LED routes: query arguments read as a target and colours, applied to the LED features.
#include "Oru/DevireController/TestDriver/Operations/LedOperation.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/Features/ColorHelper.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/Button.h"
#include "Oru/DevireController/TestDriver/Operations/IModules.h"
#include "Oru/DevireController/Web/Request.h"
#include "Oru/DevireController/Web/Split.h"
#include "Oru/DevireController/Web/ToInt.h"
#include "Oru/Wy/Core/Exception.h"

#include <sstream>
#include <string>

namespace Oru::DevireController {

using Communication::IConnection;
using Features::ColorRgb;
using Features::ILedsFeature;
using Features::SystemColor;
using Features::SystemColorHelper;

namespace {

// Turns HTTP queries into LED colours and palette intensity. A query passes through a chain of Set
// overloads: the text is split into arguments, these are brought into the fixed order target,
// colour, blink, the colour texts become either two system colours or two RGB values, and the last
// overloads find the target and write to its LED feature. System colours and RGB values keep
// separate paths to the end, because a system colour for a single key has to be looked up in the
// palette of that key's module. Errors leave the chain as exceptions, before a success response is
// created.
const char* const LedsUri = "/leds";
const char* const LedUri = "/led";
const char* const IntensityUri = "/led/intensity";

const char* const Usage = "Specify arguments ?[ModuleName,]color[,blinkColor]";
constexpr std::string_view BlinkPrefix = "blink";

// A case-sensitive prefix test: "blink" and "blinking" match, "blin" and an empty text do not.
// substr shortens the count to the text's length, so a short text is no error.
bool IsBlink(std::string_view text)
{
    return text.substr(0, BlinkPrefix.size()) == BlinkPrefix;
}

ILedsFeature& Leds(const Module& module)
{
    return module.Get<ILedsFeature>();
}

[[noreturn]] void ThrowUnknownTarget(std::string_view target)
{
    throw Oru::Wy::Core::Exception::PreCondition(ORU_SOURCE_INFO, "PreCondition key",
                                                 "Unknown module or button " + std::string(target));
}

} // namespace

LedOperation::LedOperation(ILogger* logger, Communication::ResponseFactory& factory, IModules& modules)
    : _logger(logger), _factory(factory), _modules(modules)
{
}

void LedOperation::AddRoutes(Communication::IWebServer& server, const std::string& prefix)
{
    // Both uris lead to the same handler; how many LEDs change depends on the target in the query,
    // not on the path.
    server.AddPatchHandler(prefix + LedsUri, [this](IConnection& connection) { return SetLeds(connection); });
    server.AddPatchHandler(prefix + LedUri, [this](IConnection& connection) { return SetLeds(connection); });
    server.AddGetHandler(prefix + IntensityUri, [this](IConnection& connection) { return GetIntensity(connection); });
    server.AddPatchHandler(prefix + IntensityUri,
                           [this](IConnection& connection) { return SetIntensity(connection); });
}

void LedOperation::Remove(Communication::IWebServer& server, const std::string& prefix)
{
    for (const char* uri : {LedsUri, LedUri, IntensityUri})
        server.RemoveHandler(prefix + uri);
}

LedOperation::Response LedOperation::SetLeds(IConnection& connection)
{
    Set(Communication::GetDecodedQuery(connection));
    return _factory.CreateSuccess(connection, "OK", "text/plain");
}

LedOperation::Response LedOperation::GetIntensity(IConnection& connection) const
{
    std::ostringstream text;
    text << "{\"_type\": \"ledIntensity\",\n\"value\": " << Features::SystemPalette::GetInstance().GetIntensity()
         << "\n}";
    return _factory.CreateSuccess(connection, text, "application/json");
}

LedOperation::Response LedOperation::SetIntensity(IConnection& connection)
{
    SetIntensity(Communication::GetDecodedQuery(connection));
    return _factory.CreateSuccess(connection, "OK", "text/plain");
}

void LedOperation::Set(std::string_view text)
{
    // The first separator in the list's order that occurs anywhere; none: one argument, which may be empty.
    const char separator = Communication::FindSeparator(text, Separators);
    if (separator == '\0')
        Set(std::vector<std::string_view>{text});
    else
        Set(Communication::Split(text, separator));
}

void LedOperation::Set(std::vector<std::string_view>&& arguments)
{
    const std::size_t count = arguments.size();
    PRECONDITION(count, Usage);
    // A first argument that names no target is taken as a colour, and an empty target goes in
    // front so that the positions stay fixed: "ff0000,blink" becomes "", "ff0000", "blink" and
    // reaches every module. The target lookup comes first, so a text that is both a target and a
    // colour counts as the target. A mistyped target is read as a colour and fails in the colour
    // parsing, not in ThrowUnknownTarget.
    if (!arguments.front().empty() && !IsButtonOrModule(arguments.front()))
        arguments.insert(arguments.begin(), std::string_view());
    switch (arguments.size()) {
    // One argument is left only when it is empty, which turns every module white, or when it names
    // a target; any other single argument has become two above.
    case 1:
        Set(arguments[0], arguments[0], std::string_view());
        break;
    case 2:
        Set(arguments[0], arguments[1], std::string_view());
        break;
    // Arguments after the third are ignored.
    default:
        Set(arguments[0], arguments[1], arguments[2]);
        break;
    }
}

bool LedOperation::IsButtonOrModule(std::string_view name) const
{
    return name == FunctionKeys || _modules.FindModule(name) != nullptr || _modules.FindButton(name).module != nullptr;
}

void LedOperation::Set(std::string_view target, std::string_view colorText, std::string_view blinkText)
{
    // Without a colour the blink text is not read either: white is passed twice, and two equal
    // colours mean a steady light.
    if (colorText.empty()) {
        Set(target, SystemColor::White, SystemColor::White);
        return;
    }
    SystemColor color;
    // TryParse takes a C string and a view need not end in a null character, hence the copy. A
    // text that is no system colour is tried as hexadecimal digits next, so the error for a wrong
    // colour comes from there.
    if (SystemColorHelper::TryParse(std::string(colorText).c_str(), color))
        Set(target, color, blinkText);
    else
        SetRgb(target, colorText, blinkText);
}

void LedOperation::Set(std::string_view target, SystemColor color, std::string_view blinkText)
{
    // Starting from the colour itself covers the empty blink text, which then gives a steady
    // light.
    SystemColor alternate = color;
    if (IsBlink(blinkText))
        alternate = SystemColor::Black;
    else if (!blinkText.empty())
        alternate = SystemColorHelper::Parse(std::string(blinkText).c_str());
    Set(target, color, alternate);
}

void LedOperation::SetRgb(std::string_view target, std::string_view colorText, std::string_view blinkText)
{
    // Both replacements are plain text, so one parser handles every case: an empty blink text
    // repeats the colour (steady), and a "blink" prefix becomes black, which is off. The literal
    // has static storage, so the view to it stays valid.
    if (blinkText.empty())
        blinkText = colorText;
    else if (IsBlink(blinkText))
        blinkText = "000000";
    const auto& hexadecimal = Features::ColorHelper::SingleLineHexadecimal;
    const ColorRgb color = hexadecimal.Parse(colorText);
    // Both colours are parsed before the first LED is set, so an error in either one leaves all
    // LEDs as they were.
    const ColorRgb alternate = hexadecimal.Parse(blinkText);
    Set(target, color, alternate);
}

void LedOperation::Set(std::string_view target, SystemColor color, SystemColor alternate)
{
    // The order decides between equal names: the function key group first, then the empty target,
    // then modules, and buttons last.
    if (target == FunctionKeys) {
        SetFunctionKeys(color, alternate);
    } else if (target.empty()) {
        Set(color, alternate);
    } else if (const auto module = _modules.FindModule(target)) {
        Leds(*module).SetAll(color, alternate);
    } else if (const Button button = _modules.FindButton(target); button.module) {
        ILedsFeature& leds = Leds(*button.module);
        // Set for a single LED takes RGB values here, so both colours are read from this module's
        // own palette. Reading them first means that a colour the palette refuses leaves the LED
        // unchanged.
        const ColorRgb rgb = leds.GetPalette()[color];
        const ColorRgb alternateRgb = leds.GetPalette()[alternate];
        // Two neighbouring slots share one LED: slots 6 and 7 both give index 3.
        leds.Set(button.slot / 2, rgb, alternateRgb);
    } else {
        ThrowUnknownTarget(target);
    }
}

void LedOperation::Set(std::string_view target, const ColorRgb& color, const ColorRgb& alternate)
{
    if (target == FunctionKeys) {
        SetFunctionKeys(color, alternate);
    } else if (target.empty()) {
        Set(color, alternate);
    } else if (const auto module = _modules.FindModule(target)) {
        Leds(*module).SetAll(color, alternate);
    } else if (const Button button = _modules.FindButton(target); button.module) {
        Leds(*button.module).Set(button.slot / 2, color, alternate);
    } else {
        ThrowUnknownTarget(target);
    }
}

void LedOperation::Set(SystemColor color, SystemColor alternate)
{
    for (auto it = _modules.begin(); it != _modules.end(); ++it) {
        // Get throws for a module without the feature, so without this test one such module would
        // end the loop before the modules after it are set.
        if ((*it)->Has<ILedsFeature>())
            Leds(**it).SetAll(color, alternate);
    }
}

void LedOperation::Set(const ColorRgb& color, const ColorRgb& alternate)
{
    for (auto it = _modules.begin(); it != _modules.end(); ++it) {
        if ((*it)->Has<ILedsFeature>())
            Leds(**it).SetAll(color, alternate);
    }
}

void LedOperation::SetFunctionKeys(SystemColor color, SystemColor alternate)
{
    for (int n = 1; n <= 10; ++n) {
        // The names run from "F1" to "F10". GetButton fails for an unknown name, unlike
        // FindButton, so the module needs no null test here. The keys may sit in different
        // modules, which is why the feature and its palette are fetched anew for each key.
        const Button button = _modules.GetButton("F" + std::to_string(n));
        ILedsFeature& leds = Leds(*button.module);
        const ColorRgb rgb = leds.GetPalette()[color];
        const ColorRgb alternateRgb = leds.GetPalette()[alternate];
        leds.Set(button.slot / 2, rgb, alternateRgb);
    }
}

void LedOperation::SetFunctionKeys(const ColorRgb& color, const ColorRgb& alternate)
{
    for (int n = 1; n <= 10; ++n) {
        // The RGB values are used as given; no palette is consulted, so the same value goes to the
        // keys of every module.
        const Button button = _modules.GetButton("F" + std::to_string(n));
        Leds(*button.module).Set(button.slot / 2, color, alternate);
    }
}

void LedOperation::SetIntensity(std::string_view text)
{
    SetIntensity(Communication::ToInt(text));
}

void LedOperation::SetIntensity(int intensity)
{
    Features::SystemPalette::GetInstance().SetIntensity(intensity);
}

} // namespace Oru::DevireController
