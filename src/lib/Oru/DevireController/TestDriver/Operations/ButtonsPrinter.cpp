// The buttons printer's documents over all modules, one module and one button.
#include "Oru/DevireController/TestDriver/Operations/ButtonsPrinter.h"

#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/IButtonPrinter.h"
#include "Oru/DevireController/TestDriver/Operations/IModules.h"
#include "Oru/DevireController/TestDriver/Operations/KeyNames.h"
#include "Oru/DevireController/Web/JsonEscape.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace Oru::DevireController {

using Communication::WriteJsonEscaped;
using Features::ButtonsFeature;

// True means the button printer took the text as options. LogAll relies on this answer to tell an
// option text from a module name.
bool ButtonsPrinter::TryParse(std::string_view text)
{
    return _printer.TryParse(text);
}

void ButtonsPrinter::SetOption(std::string_view name, std::string_view value)
{
    _printer.SetOption(name, value);
}

void ButtonsPrinter::SetDefaultOptions()
{
    _printer.SetDefaultOptions();
}

void ButtonsPrinter::Clear()
{
    _printer.Clear();
}

std::ostream& ButtonsPrinter::BeginList(std::ostream& os, std::string_view name)
{
    return _printer.BeginList(os, name);
}

std::ostream& ButtonsPrinter::EndList(std::ostream& os)
{
    return _printer.EndList(os);
}

// Writes the separator before an element, not after it, so no comma trails the last one: three
// modules give two separators, before the second and the third.
std::ostream& ButtonsPrinter::NextModule(std::ostream& os)
{
    if (_moduleCount != 0)
        os << ",\n";
    ++_moduleCount;
    return os;
}

// The caller writes the opening brace first. Both counters restart here, because a count left from
// an earlier document would put a comma before the first element.
std::ostream& ButtonsPrinter::BeginModuleList(std::ostream& os, std::string_view name)
{
    _moduleCount = 0;
    _printer.Clear();
    os << "\"_type\": \"";
    WriteJsonEscaped(os, name);
    return os << "\",\n\"items\": [\n";
}

std::ostream& ButtonsPrinter::EndModuleList(std::ostream& os)
{
    _moduleCount = 0;
    return os << "\n]";
}

std::ostream& ButtonsPrinter::PrintModuleName(std::ostream& os, const Module& module) const
{
    os << "\"module\": \"";
    return WriteJsonEscaped(os, GetName(module)) << '"';
}

std::ostream& ButtonsPrinter::LogInputs(std::ostream& os)
{
    os << "{\n";
    BeginModuleList(os, "inputs");
    // The modules go between the list's head and its end, so the callback has to run for each of
    // them before EndModuleList is reached.
    _modules.ConstEnumerateSorted([&](const Module& module) {
        NextModule(os);
        _printer.LogInputs(os, module);
    });
    EndModuleList(os);
    return os << "\n}";
}

std::ostream& ButtonsPrinter::LogInputsBrief(std::ostream& os)
{
    os << "{\n";
    BeginModuleList(os, "inputsBrief");
    _modules.ConstEnumerateSorted([&](const Module& module) {
        NextModule(os);
        _printer.LogInputsBrief(os, module);
    });
    EndModuleList(os);
    return os << "\n}";
}

std::ostream& ButtonsPrinter::LogInputs(std::ostream& os, std::string_view name)
{
    // Only the empty name gives the list over all modules with its "_type" and "items" head. For a
    // named module the button printer's output is the whole document.
    if (name.empty())
        return LogInputs(os);
    return _printer.LogInputs(os, *_modules.GetModule(name));
}

std::ostream& ButtonsPrinter::Log(std::ostream& os, std::string_view buttonName)
{
    const Button button = _modules.GetButton(buttonName);
    const auto& buttons = button.module->Get<ButtonsFeature>();
    // Two neighbouring slots share one button index: slots 6 and 7 both give 3.
    const int index = static_cast<uint16_t>(button.slot) / 2;
    // A printer that wrote another document still counts that document's
    // attributes; and a button that its filters exclude leaves no attribute,
    // so the head's separator goes only before attributes that were written.
    _printer.Clear();
    // The attributes go to a stream of their own first, since only the finished text shows whether
    // any were written and a comma is needed after the head.
    std::ostringstream attributes;
    _printer.PrintAttributes(attributes, buttons, index);
    os << "{\n\"_type\": \"button\"";
    if (!attributes.str().empty())
        os << ",\n" << attributes.str();
    return os << "\n}";
}

std::ostream& ButtonsPrinter::LogAll(std::ostream& os, const Module& module, bool withHead)
{
    // Without the head only the buttons are written, so that LogAll over all modules can place
    // them in one shared list. A module without the buttons feature adds nothing.
    if (!withHead) {
        if (module.Has<ButtonsFeature>())
            _printer.Log(os, module.Get<ButtonsFeature>());
        return os;
    }
    os << "{\n";
    BeginModuleList(os, "buttons");
    if (module.Has<ButtonsFeature>())
        _printer.Log(os, module.Get<ButtonsFeature>());
    EndModuleList(os);
    return os << '}';
}

std::ostream& ButtonsPrinter::LogAll(std::ostream& os, std::string_view text)
{
    // The option test comes before the lookup, so a text that parses as options is not tried as a
    // module name.
    if (text.empty() || _printer.TryParse(text))
        return LogAll(os);
    const std::shared_ptr<Module> module = _modules.GetModule(text);
    // Thrown before anything is written, so the stream holds no partial document.
    if (!module->Has<ButtonsFeature>())
        throw DevireControllerException(ORU_SOURCE_INFO, "no buttons on " + std::string(text));
    os << "{\n\"_type\": \"buttons\",\n";
    PrintModuleName(os, *module) << ",\n";
    _printer.BeginList(os, "items");
    _printer.Log(os, module->Get<ButtonsFeature>());
    _printer.EndList(os);
    return os << "\n}";
}

std::ostream& ButtonsPrinter::LogAll(std::ostream& os)
{
    os << "{\n";
    BeginModuleList(os, "buttons");
    // NextModule is not called here: the list holds buttons, not modules, so separators are left
    // to the button printer, whose counters are not reset between modules.
    _modules.ConstEnumerateSorted([&](const Module& module) { LogAll(os, module, false); });
    EndModuleList(os);
    return os << "\n}";
}

} // namespace Oru::DevireController
