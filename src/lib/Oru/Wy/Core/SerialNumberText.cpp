#include "Oru/Wy/Core/SerialNumberText.h"

namespace Oru::Wy::Core {

std::string ExtractSerialNumber(std::string_view dump, const std::string& fallback)
{
    const std::string_view text = dump.substr(0, dump.find('\0'));
    const std::size_t start = text.rfind('U');
    if (start == std::string_view::npos)
        return fallback;
    const std::size_t last = text.find_last_not_of(" \t\r\n\v\f");
    // `last` is at least `start`: the U itself is no white space.
    return std::string(text.substr(start, last - start + 1));
}

} // namespace Oru::Wy::Core
