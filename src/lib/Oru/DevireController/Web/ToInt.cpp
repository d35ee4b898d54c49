// Decimal integer parsing with the server's error messages.
#include "Oru/DevireController/Web/ToInt.h"

#include "Oru/Wy/Core/Exception.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace Oru::DevireController::Communication {

int ToInt(const std::string& text)
{
    PRECONDITION(!text.empty());
    const int first = static_cast<unsigned char>(text.front());
    PRECONDITION(isdigit(first) || first == '-', text);
    // strtol's long is 64 bits here: clamp so that a larger value cannot wrap into range.
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        value = INT32_MAX;
    else if (value < INT32_MIN)
        value = INT32_MIN;
    return static_cast<int>(value);
}

int ToInt(std::string_view text)
{
    return ToInt(std::string(text));
}

} // namespace Oru::DevireController::Communication
