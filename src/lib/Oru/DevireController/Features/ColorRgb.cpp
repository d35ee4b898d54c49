// Building and printing RGB colours.
#include "Oru/DevireController/Features/ColorRgb.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/StreamFlagsGuard.h"

namespace Oru::DevireController::Features {

// Builds colours from range-checked numbers and prints them in decimal or hexadecimal. The named
// formats set base, width and fill through a stream guard and then call the common Log, which
// takes its layout from the stream.
ColorRgb ColorRgb::Build(uint32_t red, uint32_t green, uint32_t blue)
{
    // Checked before the narrowing cast, which would turn 256 into 0.
    PRECONDITION(red <= Full);
    PRECONDITION(green <= Full);
    PRECONDITION(blue <= Full);
    return ColorRgb{static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
}

std::ostream& ColorRgb::Log(std::ostream& os) const
{
    return Log(os, '\0');
}

std::ostream& ColorRgb::Log(std::ostream& os, char separator) const
{
    // Saved up front because inserting a number resets the stream's width to 0.
    const std::streamsize width = os.width();
    const char fill = os.fill();
    const uint8_t components[] = {red, green, blue};
    for (int i = 0; i < 3; ++i) {
        // The width is used up by each number, and a separator is never padded.
        if (i > 0 && separator != '\0')
            os << separator;
        os.width(width);
        os.fill(fill);
        // Without the cast the stream would print the byte as a character, not a number.
        os << static_cast<unsigned int>(components[i]);
    }
    return os;
}

std::ostream& ColorRgb::LogDec(std::ostream& os, char separator) const
{
    Oru::Wy::Core::StreamFlagsGuard guard(os, std::ios_base::dec, 3, ' ');
    return Log(os, separator);
}

std::ostream& ColorRgb::LogHexLower(std::ostream& os) const
{
    Oru::Wy::Core::StreamFlagsGuard guard(os, std::ios_base::hex, 2, '0');
    return Log(os);
}

std::ostream& ColorRgb::LogHexUpper(std::ostream& os) const
{
    Oru::Wy::Core::StreamFlagsGuard guard(os, std::ios_base::hex | std::ios_base::uppercase, 2, '0');
    return Log(os);
}

} // namespace Oru::DevireController::Features
