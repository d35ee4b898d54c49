// The interface of the LED printer: the LEDs of one LED feature as items of a hand-written JSON list.
#pragma once

#include "Oru/DevireController/Features/SystemColor.h"

#include <ostream>
#include <string>
#include <string_view>

namespace Oru::DevireController {

namespace Features {
class ButtonsFeature;
class ILedsFeature;
} // namespace Features

// A printer keeps the counter of the document it is writing: it writes one
// document at a time. Writers that may run at the same time (web-server
// workers) each use a printer of their own for each document.
class ILedPrinter
{
public:
    virtual ~ILedPrinter() = default;

    // Starts a new list: the next item has no separator before it.
    virtual void Clear() = 0;
    // Clear, then "\"_type\": \"<name>\",\n\"items\": [\n".
    virtual std::ostream& BeginList(std::ostream& os, std::string_view name) = 0;
    // "]\n".
    virtual std::ostream& EndList(std::ostream& os) = 0;
    // Unknown: no filter.
    virtual Features::SystemColor Filter() const = 0;
    // Lists only the LEDs for which ILedsFeature::Is(index, color) holds.
    virtual void SetFilter(Features::SystemColor color) = 0;
    virtual void ClearFilter() = 0;
    // The "id" and "color" attributes, and "blink" while the LED blinks.
    virtual std::ostream& LogAttributes(std::ostream& os, const Features::ILedsFeature& leds, int index) = 0;
    // One item, unless the filter excludes the LED; a filter of Custom throws
    // the PreCondition of ILedsFeature::Is.
    virtual std::ostream& Log(std::ostream& os, const Features::ILedsFeature& leds, int index) = 0;
    // Every LED from 0 to GetCount() - 1, then a line feed.
    virtual std::ostream& Log(std::ostream& os, const Features::ILedsFeature& leds) = 0;
    // The buttons' LEDs.
    virtual std::ostream& Log(std::ostream& os, const Features::ButtonsFeature& buttons) = 0;
    // The document "{" + list "leds" + "}".
    virtual std::string ToString(const Features::ILedsFeature& leds);
};

} // namespace Oru::DevireController
