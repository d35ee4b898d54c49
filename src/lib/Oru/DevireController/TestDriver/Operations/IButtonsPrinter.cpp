// The buttons document of one module that every buttons printer writes the same way.
#include "Oru/DevireController/TestDriver/Operations/IButtonsPrinter.h"

#include <sstream>

namespace Oru::DevireController {

std::string IButtonsPrinter::ToString(const Module& module)
{
    std::ostringstream os;
    LogAll(os, module, true);
    return os.str();
}

} // namespace Oru::DevireController
