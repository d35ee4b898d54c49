// The LED document that every LED printer writes the same way.
#include "Oru/DevireController/TestDriver/Operations/ILedPrinter.h"

#include <sstream>

namespace Oru::DevireController {

std::string ILedPrinter::ToString(const Features::ILedsFeature& leds)
{
    std::ostringstream os;
    os << '{';
    BeginList(os, "leds");
    Log(os, leds);
    EndList(os);
    os << '}';
    return os.str();
}

} // namespace Oru::DevireController
