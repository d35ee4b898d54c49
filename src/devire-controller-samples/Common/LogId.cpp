// The module's identification for report lines.
#include "Common/LogId.h"

namespace Oru::DevireController::Sample {

std::ostream& LogId(std::ostream& stream, const Module& module)
{
    return stream << module.GetHandle() << ' ' << module.GetShortName();
}

} // namespace Oru::DevireController::Sample
