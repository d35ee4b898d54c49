// Texts of the communication result codes.
#include "Oru/DevireController/Communication/CommunicationError.h"

#include <iterator>

namespace Oru::DevireController::Communication {

namespace {
// Indexed by the negated code.
constexpr const char* Texts[] = {
    "",
    "Input/output error",
    "Invalid parameter",
    "Access denied (insufficient permissions)",
    "No such device (it may have been disconnected)",
    "Entity not found",
    "Resource busy",
    "Operation timed out",
    "Overflow",
    "Pipe error",
    "System call interrupted (perhaps due to signal)",
    "Insufficient memory",
    "Operation not supported or unimplemented on this platform",
    "Missing Jog cable",
};
} // namespace

std::string CommunicationError::ToString(int code)
{
    // Compared before negating, so that the smallest int cannot overflow.
    if (code > 0 || code <= -static_cast<int>(std::size(Texts)))
        return "Unknown";
    return Texts[-code];
}

} // namespace Oru::DevireController::Communication
