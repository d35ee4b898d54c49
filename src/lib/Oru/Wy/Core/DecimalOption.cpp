// Reading an option's decimal number without wrapping.
#include "Oru/Wy/Core/DecimalOption.h"

#include <cerrno>
#include <cstdlib>

namespace Oru::Wy::Core {

// Parses with strtoll, then applies the range, writing value only on success.
bool ReadDecimal(const char* text, int64_t minimum, int64_t maximum, int64_t& value)
{
    if (text == nullptr)
        text = "";
    // strtoll does not clear errno, so an earlier ERANGE would reject a good number.
    errno = 0;
    const long long read = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || read < minimum || read > maximum)
        return false;
    value = read;
    return true;
}

} // namespace Oru::Wy::Core
