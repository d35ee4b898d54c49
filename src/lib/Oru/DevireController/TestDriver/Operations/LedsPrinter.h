// The LEDs printer: the LED documents over the module lookup and the LED printer.
#pragma once

#include "Oru/DevireController/TestDriver/Operations/ILedsPrinter.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <functional>

namespace Oru::DevireController {

class ILedPrinter;
class IModules;

// The documents are written on the web server's worker threads, several at
// a time. Each document is written with a printer of its own, a copy of the
// LED printer given (when that is a plain LedPrinter), so that documents
// written at once never share a counter or a filter; a "leds" query then
// leaves its filter in the given printer, as its next document would find it.
// Any other LED printer is used itself, one document at a time. The list and
// filter operations reach the given printer under the same lock.
class LedsPrinter : public ILedsPrinter
{
public:
    // Both must outlive the printer.
    LedsPrinter(IModules& modules, ILedPrinter& printer);

    // Threads: any.
    void Clear() override;
    // Threads: any.
    std::ostream& BeginList(std::ostream& os, std::string_view name) override;
    // Threads: any.
    std::ostream& EndList(std::ostream& os) override;
    // Threads: any.
    Features::SystemColor Filter() const override;
    // Threads: any.
    void SetFilter(Features::SystemColor color) override;
    // Threads: any.
    void ClearFilter() override;
    // Threads: any.
    std::ostream& Log(std::ostream& os, const Module& module, int ledIndex) override;
    // DevireControllerException "Missing Feature ..." for a module without LEDs.
    // Threads: any.
    std::ostream& LogAll(std::ostream& os, const Module& module) override;
    // GetButton's PreCondition for a name that no button has.
    // Threads: any.
    std::ostream& LogAttributes(std::ostream& os, std::string_view buttonName) override;
    // Threads: any.
    std::ostream& Log(std::ostream& os, std::string_view buttonName) override;
    // The filter is cleared first; the last colour and the last other piece
    // (the module, empty for all modules) win.
    // Threads: any.
    std::ostream& LogAll(std::ostream& os, std::string_view query) override;
    // Threads: any.
    std::ostream& LogAll(std::ostream& os) override;

private:
    // A writer over one document's printer, which it uses without the lock.
    LedsPrinter(IModules& modules, ILedPrinter& printer, bool shared);

    // Runs `write` with a writer over this document's own printer; with
    // `keepFilter` the document's final filter goes back to the given printer.
    void Document(const std::function<void(LedsPrinter&)>& write, bool keepFilter);

    IModules& _modules;
    // Guarded by _mutex while `_shared`: documents copy it while list and
    // filter operations change it.
    ILedPrinter& _printer;
    const bool _shared;
    mutable Oru::Wy::Core::Mutex _mutex;
};

} // namespace Oru::DevireController
