// The interface of the buttons printer: documents over the connected modules, or one module or button found by name.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace Oru::DevireController {

class Module;

// Keeps a module counter and hands every per-module piece to a button
// printer, whose options and counters it shares: one document at a time, as
// IButtonPrinter says. Every operation that takes a stream returns it.
class IButtonsPrinter
{
public:
    virtual ~IButtonsPrinter() = default;

    // These six are the button printer's.
    virtual bool TryParse(std::string_view text) = 0;
    virtual void SetOption(std::string_view name, std::string_view value) = 0;
    virtual void SetDefaultOptions() = 0;
    virtual void Clear() = 0;
    virtual std::ostream& BeginList(std::ostream& os, std::string_view name) = 0;
    virtual std::ostream& EndList(std::ostream& os) = 0;

    // The inputs of the module of that name (the module lookup's GetModule,
    // which throws for an unknown name); of every module for an empty name.
    virtual std::ostream& LogInputs(std::ostream& os, std::string_view name) = 0;
    // The document "inputs" over every module in listing order.
    virtual std::ostream& LogInputs(std::ostream& os) = 0;
    // The document "inputsBrief" over every module in listing order.
    virtual std::ostream& LogInputsBrief(std::ostream& os) = 0;
    // The document "button" of the button of that name (the lookup's GetButton).
    virtual std::ostream& Log(std::ostream& os, std::string_view buttonName) = 0;
    // With the head, the document "buttons" of one module; without it only
    // the module's button items, nothing for a module without buttons.
    virtual std::ostream& LogAll(std::ostream& os, const Module& module, bool withHead) = 0;
    // The buttons of every module when `text` is empty or an option text
    // (which stays in force), else the document of the module it names;
    // DevireControllerException "no buttons on <text>" for a module without
    // buttons.
    virtual std::ostream& LogAll(std::ostream& os, std::string_view text) = 0;
    // The document "buttons" over the buttons of every module in listing order.
    virtual std::ostream& LogAll(std::ostream& os) = 0;
    // The text of LogAll(os, module, true).
    virtual std::string ToString(const Module& module);
};

} // namespace Oru::DevireController
