// Buffer dumps for log texts.
#include "Oru/Wy/Core/Logging/Log.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/StreamFlagsGuard.h"
#include "Oru/Wy/Core/Utf8.h"

#include <cctype>
#include <iomanip>

namespace Oru::Wy::Core {

namespace {
constexpr std::ios_base::fmtflags HexUpper = std::ios_base::hex | std::ios_base::uppercase;

bool IsPrintable(uint32_t codePoint)
{
    // isprint is defined for single bytes only; wider code points count as not printable.
    return codePoint <= 0xFF && std::isprint(static_cast<int>(codePoint)) != 0;
}
} // namespace

// The first byte is written ahead of the loop, so the separator falls only between bytes: 0x0A and
// 0xFF with "-" give "0A-FF". A null separator joins the digits.
std::ostream& Log::HexByteArray(std::ostream& stream, const void* buffer, size_t length, const char* separator,
                                int)
{
    // Tested before the precondition, so a null buffer is accepted when the length is 0.
    if (length == 0)
        return stream;
    PRECONDITION(buffer);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    StreamFlagsGuard guard(stream, HexUpper, 2, '0');
    // The cast makes the stream write a number; an unsigned char would go out as a character.
    stream << static_cast<unsigned int>(bytes[0]);
    for (size_t i = 1; i < length; ++i) {
        if (separator != nullptr)
            stream << separator;
        // A width lasts for one insertion only, so it is set again for each byte, and after the
        // separator, which would otherwise use it up. Without it 0x0A would shrink to "A".
        stream << std::setw(2) << static_cast<unsigned int>(bytes[i]);
    }
    return stream;
}

std::ostream& Log::AsciiArray(std::ostream& stream, const void* buffer, size_t length, int)
{
    if (length == 0)
        return stream;
    PRECONDITION(buffer);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    // Reading through unsigned char keeps the argument in isprint's range for bytes from 0x80 up.
    for (size_t i = 0; i < length; ++i)
        stream.put(std::isprint(bytes[i]) ? static_cast<char>(bytes[i]) : '.');
    return stream;
}

std::ostream& Log::Utf8Array(std::ostream& stream, const void* buffer, size_t length, const char* separator, int)
{
    if (length == 0)
        return stream;
    PRECONDITION(buffer);
    const char* it = static_cast<const char*>(buffer);
    const char* const end = it + length;
    while (it != end) {
        const char* const start = it;
        // NextCodePoint moves `it` past the whole sequence, and `start` keeps its beginning so
        // that the original bytes can be copied. The bytes 41 E2 82 AC with "|" give "A|.|", one
        // dot for the three-byte code point.
        const uint32_t codePoint = NextCodePoint(it, end);
        if (IsPrintable(codePoint))
            stream.write(start, it - start);
        else
            stream.put('.');
        if (separator != nullptr)
            stream << separator;
    }
    return stream;
}

std::ostream& Log::RgbArray(std::ostream& stream, const void* buffer, unsigned int count)
{
    if (count == 0)
        return stream;
    PRECONDITION(buffer);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    StreamFlagsGuard guard(stream, HexUpper, 2, '0');
    for (unsigned int i = 0; i < count; ++i) {
        const unsigned int r = bytes[3 * i], g = bytes[3 * i + 1], b = bytes[3 * i + 2];
        // Base and fill are set again on each turn because the line ends in decimal with blank
        // fill. The triple 255, 128, 0 gives "  0xFF8000 rgb(255, 128,   0)".
        stream << std::hex << std::setfill('0') << "  0x" << std::setw(2) << r << std::setw(2) << g << std::setw(2)
               << b << " rgb(" << std::dec << std::setfill(' ') << std::setw(3) << r << ", " << std::setw(3) << g
               << ", " << std::setw(3) << b << ")\n";
    }
    return stream;
}

} // namespace Oru::Wy::Core
