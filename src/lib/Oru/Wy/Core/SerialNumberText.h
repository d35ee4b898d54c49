// The board's serial number in the output of the EEPROM dump (i2cdump).
#pragma once

#include <string>
#include <string_view>

namespace Oru::Wy::Core {

// The dump's text up to its first zero byte, from its last capital U to its
// end, without trailing white space; `fallback` when that text holds no
// capital U. The hexadecimal columns of the dump hold no capital U, so the
// last one starts the characters of a serial number "U…".
std::string ExtractSerialNumber(std::string_view dump, const std::string& fallback);

} // namespace Oru::Wy::Core
