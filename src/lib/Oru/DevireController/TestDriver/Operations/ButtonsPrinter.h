// The buttons printer: documents over the connected modules through the module lookup and a button printer.
#pragma once

#include "Oru/DevireController/TestDriver/Operations/IButtonsPrinter.h"

#include <string_view>

namespace Oru::DevireController {

class IButtonPrinter;
class IModules;

// Owns neither the lookup nor the printer: both must outlive it. Holds no
// lock: whoever writes documents on several threads at once makes a button
// printer and a buttons printer over it for each document; both are small.
class ButtonsPrinter : public IButtonsPrinter
{
public:
    ButtonsPrinter(IModules& modules, IButtonPrinter& printer) : _modules(modules), _printer(printer) {}

    bool TryParse(std::string_view text) override;
    void SetOption(std::string_view name, std::string_view value) override;
    void SetDefaultOptions() override;
    void Clear() override;
    std::ostream& BeginList(std::ostream& os, std::string_view name) override;
    std::ostream& EndList(std::ostream& os) override;
    std::ostream& LogInputs(std::ostream& os, std::string_view name) override;
    std::ostream& LogInputs(std::ostream& os) override;
    std::ostream& LogInputsBrief(std::ostream& os) override;
    std::ostream& Log(std::ostream& os, std::string_view buttonName) override;
    std::ostream& LogAll(std::ostream& os, const Module& module, bool withHead) override;
    std::ostream& LogAll(std::ostream& os, std::string_view text) override;
    std::ostream& LogAll(std::ostream& os) override;

    // ",\n" before every module but the first of the list.
    std::ostream& NextModule(std::ostream& os);
    // Resets both printers' counters, then "\"_type\": \"<name>\",\n\"items\": [\n".
    std::ostream& BeginModuleList(std::ostream& os, std::string_view name);
    // "\n]".
    std::ostream& EndModuleList(std::ostream& os);
    // "\"module\": \"<kind name>\"".
    std::ostream& PrintModuleName(std::ostream& os, const Module& module) const;

private:
    IModules& _modules;
    IButtonPrinter& _printer;
    int _moduleCount = 0;
};

} // namespace Oru::DevireController
