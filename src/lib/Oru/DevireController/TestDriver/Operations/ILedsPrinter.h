// The interface of the LEDs printer: the LED documents of one module, of all modules and of one named button.
#pragma once

#include "Oru/DevireController/Features/SystemColor.h"

#include <ostream>
#include <string>
#include <string_view>

namespace Oru::DevireController {

class Module;

// Every operation that writes returns the stream it was given.
class ILedsPrinter
{
public:
    virtual ~ILedsPrinter() = default;

    // The list state and the filter of the LED printer underneath.
    virtual void Clear() = 0;
    virtual std::ostream& BeginList(std::ostream& os, std::string_view name) = 0;
    virtual std::ostream& EndList(std::ostream& os) = 0;
    virtual Features::SystemColor Filter() const = 0;
    virtual void SetFilter(Features::SystemColor color) = 0;
    virtual void ClearFilter() = 0;

    // One item of the module's LEDs, when it passes the filter, after the list separator.
    virtual std::ostream& Log(std::ostream& os, const Module& module, int ledIndex) = 0;
    // The one-module document: "name", then the "leds" list.
    virtual std::ostream& LogAll(std::ostream& os, const Module& module) = 0;
    // The id and colours of the named button's LED, without braces or filter.
    virtual std::ostream& LogAttributes(std::ostream& os, std::string_view buttonName) = 0;
    // One item of the named button's LED.
    virtual std::ostream& Log(std::ostream& os, std::string_view buttonName) = 0;
    // A "leds" query: colour names and at most one module name between '+'.
    virtual std::ostream& LogAll(std::ostream& os, std::string_view query) = 0;
    // The all-modules document.
    virtual std::ostream& LogAll(std::ostream& os) = 0;

    // The one-module document as a text.
    virtual std::string ToString(const Module& module);
};

} // namespace Oru::DevireController
