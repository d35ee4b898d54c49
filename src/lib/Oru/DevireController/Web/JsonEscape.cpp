// JSON string escaping.
#include "Oru/DevireController/Web/JsonEscape.h"

#include <sstream>

namespace Oru::DevireController::Communication {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`: 0 when
// it is none (a stray or cut-off byte, an overlong form, a surrogate or a
// value above U+10FFFF).
std::size_t SequenceLength(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

std::ostream& WriteJsonEscaped(std::ostream& os, std::string_view text)
{
    static const char* const hex = "0123456789abcdef";
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        if (static_cast<unsigned char>(c) >= 0x80) {
            const std::size_t length = SequenceLength(text.substr(index));
            if (length == 0) {
                // A JSON text is UTF-8: a byte that is no part of a character becomes U+FFFD.
                os << "\\ufffd";
            } else {
                os.write(text.data() + index, static_cast<std::streamsize>(length));
                index += length - 1;
            }
            continue;
        }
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
