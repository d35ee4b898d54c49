// Writers that dump raw buffers onto a stream in fixed formats.
#pragma once

#include <cstddef>
#include <ostream>

namespace Oru::Wy::Core {

class Log
{
public:
    // Two upper-case hexadecimal digits per byte, `separator` between bytes.
    // The trailing int is accepted and unused: the output has no line breaks.
    static std::ostream& HexByteArray(std::ostream& stream, const void* buffer, size_t length,
                                      const char* separator, int);
    // Printable bytes as themselves, the others as '.'.
    static std::ostream& AsciiArray(std::ostream& stream, const void* buffer, size_t length, int);
    // Printable code points as themselves, the others as '.', `separator`
    // after each; invalid UTF-8 throws utf8-cpp's exceptions.
    static std::ostream& Utf8Array(std::ostream& stream, const void* buffer, size_t length,
                                   const char* separator, int);
    // One line per red, green, blue triple: hexadecimal and rgb(r, g, b).
    static std::ostream& RgbArray(std::ostream& stream, const void* buffer, unsigned int count);
};

} // namespace Oru::Wy::Core
