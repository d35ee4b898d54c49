// Decimal numbers of command-line options, read as strtol reads them and checked against a range.
#pragma once

#include <cstdint>
#include <limits>

namespace Oru::Wy::Core {

// The number at the start of `text` as strtol reads it in base 10 (leading blanks and a sign;
// text without digits, and a null text, read as 0) goes to `value`. False, with `value`
// unchanged, when that number lies outside minimum..maximum, also when it is beyond what
// 64 bits hold: a value never wraps into the range.
bool ReadDecimal(const char* text, int64_t minimum, int64_t maximum, int64_t& value);

// The same over the range of the option's own type (uint16_t, uint32_t, int, ...).
template <typename T>
bool ReadDecimal(const char* text, T& value)
{
    static_assert(std::numeric_limits<T>::is_integer && sizeof(T) <= sizeof(int32_t), "a type whose range fits 64 bits");
    int64_t read = 0;
    if (!ReadDecimal(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), read))
        return false;
    value = static_cast<T>(read);
    return true;
}

} // namespace Oru::Wy::Core
