// The one-line text form of a picture record.
#include "vorduc/IconInfo.h"

#include "vorduc/IconType.h"

#include <time.h>

#include <iomanip>

// Writes the record straight to the caller's stream, changing fill and letter case just for the
// checksum and leaving the number base decimal.
std::ostream& operator<<(std::ostream& os, const IconInfo& info)
{
    const std::streamsize width = os.width();
    const char fill = os.fill();
    const std::ios_base::fmtflags uppercase = os.flags() & std::ios_base::uppercase;
    os << "0x" << std::hex << std::nouppercase << std::setw(4) << std::setfill('0') << info.crc;
    os.width(width);
    os.fill(fill);
    // Adding the saved bit is enough: it restores a set flag, and zero changes nothing.
    os.setf(uppercase);
    os << std::dec << ' ';
    const time_t time = info.time;
    tm local{};
    char text[64];
    // If the time cannot be converted, its text is left out and two spaces remain.
    if (localtime_r(&time, &local) != nullptr && strftime(text, sizeof text, "%F %T", &local) != 0)
        os << text;
    // Without the cast the 8-bit depth would print as a character.
    os << ' ' << info.width << 'x' << info.height << ' ' << static_cast<unsigned>(info.bits) << ' '
       << IconTypeHelper::ToString(static_cast<IconType>(info.type));
    return os;
}
