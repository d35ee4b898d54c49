// JSON string escaping.
#include "Oru/DevireController/Web/JsonEscape.h"

#include <sstream>

namespace Oru::DevireController::Communication {

std::ostream& WriteJsonEscaped(std::ostream& os, std::string_view text)
{
    static const char* const hex = "0123456789abcdef";
    for (const char c : text) {
        switch (c) {
        case '"': os << "\\\""; break;
        case '\\': os << "\\\\"; break;
        case '\b': os << "\\b"; break;
        case '\f': os << "\\f"; break;
        case '\n': os << "\\n"; break;
        case '\r': os << "\\r"; break;
        case '\t': os << "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                const auto byte = static_cast<unsigned char>(c);
                os << "\\u00" << hex[byte >> 4] << hex[byte & 0x0f];
            } else {
                os.put(c);
            }
        }
    }
    return os;
}

std::string JsonEscape(std::string_view text)
{
    std::ostringstream os;
    WriteJsonEscaped(os, text);
    return os.str();
}

} // namespace Oru::DevireController::Communication
