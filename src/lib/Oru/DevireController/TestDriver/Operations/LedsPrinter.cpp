// The LED documents: the "leds" query, one module, all modules and one button, each on a printer of its own.
#include "Oru/DevireController/TestDriver/Operations/LedsPrinter.h"

#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/Button.h"
#include "Oru/DevireController/TestDriver/Operations/IModules.h"
#include "Oru/DevireController/TestDriver/Operations/KeyNames.h"
#include "Oru/DevireController/TestDriver/Operations/LedPrinter.h"
#include "Oru/DevireController/Web/JsonEscape.h"
#include "Oru/DevireController/Web/Split.h"

#include <sstream>
#include <string>
#include <typeinfo>

namespace Oru::DevireController {

using Features::ILedsFeature;
using Features::SystemColor;
using Oru::Wy::Core::MutexLock;

// Writes the JSON documents about LEDs for one module, all modules, a button or a query. On a
// shared printer each document method passes itself to Document, which builds a second LedsPrinter
// that is not shared and calls the same method on it; only this second pass produces output. The
// second printer works on a private copy of a plain LedPrinter, or on the given printer while the
// lock is held. The list, filter and single LED calls skip Document and lock the given printer
// directly.
std::string ILedsPrinter::ToString(const Module& module)
{
    std::ostringstream os;
    LogAll(os, module);
    return os.str();
}

LedsPrinter::LedsPrinter(IModules& modules, ILedPrinter& printer) : LedsPrinter(modules, printer, true)
{
}

LedsPrinter::LedsPrinter(IModules& modules, ILedPrinter& printer, bool shared)
    : _modules(modules), _printer(printer), _shared(shared)
{
}

void LedsPrinter::Document(const std::function<void(LedsPrinter&)>& write, bool keepFilter)
{
    // A copy of a type derived from LedPrinter would lose what it adds.
    if (typeid(_printer) != typeid(LedPrinter)) {
        // Held for the whole document, because the given printer itself is written with. `write`
        // must therefore go through the writer it receives: a call back into this object would ask
        // for the same mutex again.
        MutexLock lock(_mutex);
        LedsPrinter writer(_modules, _printer, false);
        write(writer);
        return;
    }
    // Only the copying is locked. The document is then written without the lock, so a long one
    // does not hold up the others.
    LedPrinter document = [this] {
        MutexLock lock(_mutex);
        // The cast is valid because the type test above let only an exact LedPrinter through.
        return static_cast<const LedPrinter&>(_printer);
    }();
    LedsPrinter writer(_modules, document, false);
    // The filter that the query set stays, also when the document then fails.
    const auto keep = [&] {
        if (keepFilter) {
            MutexLock lock(_mutex);
            // When queries overlap, the one that finishes last leaves its filter behind.
            _printer.SetFilter(document.Filter());
        }
    };
    try {
        write(writer);
    } catch (...) {
        keep();
        throw;
    }
    keep();
}

void LedsPrinter::Clear()
{
    MutexLock lock(_mutex);
    _printer.Clear();
}

std::ostream& LedsPrinter::BeginList(std::ostream& os, std::string_view name)
{
    MutexLock lock(_mutex);
    return _printer.BeginList(os, name);
}

std::ostream& LedsPrinter::EndList(std::ostream& os)
{
    MutexLock lock(_mutex);
    return _printer.EndList(os);
}

SystemColor LedsPrinter::Filter() const
{
    MutexLock lock(_mutex);
    return _printer.Filter();
}

void LedsPrinter::SetFilter(SystemColor color)
{
    MutexLock lock(_mutex);
    _printer.SetFilter(color);
}

void LedsPrinter::ClearFilter()
{
    MutexLock lock(_mutex);
    _printer.ClearFilter();
}

std::ostream& LedsPrinter::Log(std::ostream& os, const Module& module, int ledIndex)
{
    const ILedsFeature& leds = module.Get<ILedsFeature>();
    // The lock covers this one item. The item joins the list last begun on the given printer and
    // gets a comma if that list already has one.
    MutexLock lock(_mutex);
    return _printer.Log(os, leds, ledIndex);
}

std::ostream& LedsPrinter::LogAll(std::ostream& os, const Module& module)
{
    if (_shared) {
        // The copied filter applies to this document but is not changed by it, so nothing has to
        // go back.
        Document([&](LedsPrinter& writer) { writer.LogAll(os, module); }, false);
        return os;
    }
    // Fetched before the first output, so a module without LEDs fails with nothing written to the
    // stream.
    const ILedsFeature& leds = module.Get<ILedsFeature>();
    os << "{\n\"name\": \"";
    Communication::WriteJsonEscaped(os, GetName(module)) << "\",\n";
    _printer.BeginList(os, "leds");
    _printer.Log(os, leds);
    // The array is closed here and not by EndList, so a change to EndList does not reach this
    // document.
    return os << "\n]\n}\n";
}

std::ostream& LedsPrinter::LogAttributes(std::ostream& os, std::string_view buttonName)
{
    if (_shared) {
        Document([&](LedsPrinter& writer) { writer.LogAttributes(os, buttonName); }, false);
        return os;
    }
    const Button button = _modules.GetButton(buttonName);
    // The slot is halved as in the LED routes, so that both slots of a key lead to its one LED.
    return _printer.LogAttributes(os, button.module->Get<ILedsFeature>(), button.slot / 2);
}

std::ostream& LedsPrinter::Log(std::ostream& os, std::string_view buttonName)
{
    const Button button = _modules.GetButton(buttonName);
    return Log(os, *button.module, button.slot / 2);
}

std::ostream& LedsPrinter::LogAll(std::ostream& os, std::string_view query)
{
    if (_shared) {
        Document([&](LedsPrinter& writer) { writer.LogAll(os, query); }, true);
        return os;
    }
    // The copy still carries the filter of an earlier query; without this a query that names no
    // colour would be filtered by it.
    _printer.ClearFilter();
    std::string module;
    for (const std::string_view piece : Communication::Split(query, '+')) {
        // A piece is only a view into the query, while TryParse needs a text that ends in a null
        // character.
        const std::string text(piece);
        SystemColor color = SystemColor::Unknown;
        if (Features::SystemColorHelper::TryParse(text.c_str(), color))
            _printer.SetFilter(color);
        else
            module = text;
    }
    // This already runs on the writer, so the overloads called here write at once with the same
    // printer and see the filter set above. For "Main+1" the digit sets the filter and "Main" is
    // looked up as the module; "1+Main" gives the same.
    if (module.empty())
        return LogAll(os);
    return LogAll(os, *_modules.GetModule(module));
}

std::ostream& LedsPrinter::LogAll(std::ostream& os)
{
    if (_shared) {
        Document([&](LedsPrinter& writer) { writer.LogAll(os); }, false);
        return os;
    }
    os << "{\n";
    _printer.BeginList(os, "leds");
    // All modules go into one list: the item counter is not reset between them, so the first LED
    // of a later module gets its comma. Modules without LEDs are passed over, since Get would
    // throw for them.
    for (const auto& module : _modules) {
        if (module->Has<ILedsFeature>())
            _printer.Log(os, module->Get<ILedsFeature>());
    }
    _printer.EndList(os);
    return os << '}';
}

} // namespace Oru::DevireController
