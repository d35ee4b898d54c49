// Decimal integer parsing of query arguments.
#pragma once

#include <string>
#include <string_view>

namespace Oru::DevireController::Communication {

// strtol in base 10 clamped to the 32-bit range: leading digits after an optional
// minus sign, parsing stops at the first other character ("12abc" is 12, "-" is 0).
// The text must not be empty and must begin with a minus sign or a digit.
int ToInt(const std::string& text);
int ToInt(std::string_view text);

} // namespace Oru::DevireController::Communication
