// Names, letters and parsing of the packet-trace flags.
#include "Oru/DevireController/Communication/PacketLoggerFlags.h"

#include "Oru/Wy/Core/AsciiCompare.h"
#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Core/Logging/StreamFlagsGuard.h"

#include <cstring>
#include <sstream>
#include <string_view>

namespace Oru::DevireController::Communication {

namespace {
// Counts the single-bit flags without None, so both tables hold one entry more and the loops run
// up to and including this value.
constexpr std::size_t FlagCount = 12;
// Twelve ones, 0xFFF, the same bits as PacketLoggerFlags::All.
constexpr uint32_t DefinedBits = (1u << FlagCount) - 1;
} // namespace

// The order must follow the enum's bits: index 9, "NewNotifications", stands for 1 << 8, which is
// 0x100.
const char* const PacketLoggerFlagsHelper::_names[13] = {
    "None",     "Handle",  "Name",    "Write",            "Read",             "Data",    "Protocol",
    "Elapsed",  "Timeout", "NewNotifications", "AllNotifications", "Warning", "Fatal",
};

// Parallel to _names, plus the terminating null. Case separates n (Name) from N (NewNotifications)
// and W (Write) from w (Warning).
const char PacketLoggerFlagsHelper::_letters[14] = "0HnWRDPETNAwF";

bool PacketLoggerFlagsHelper::TryParseLetter(char letter, PacketLoggerFlags& flags)
{
    flags = PacketLoggerFlags::None;
    // Ends at index 12, short of the terminator, so a null character matches nothing.
    for (std::size_t i = 0; i <= FlagCount; ++i) {
        if (_letters[i] == letter) {
            // 'T' at index 8 gives 1 << 7, or 0x080. Index 0 is handled apart because i - 1 would
            // wrap around and make the shift invalid.
            flags = i == 0 ? PacketLoggerFlags::None : static_cast<PacketLoggerFlags>(1u << (i - 1));
            return true;
        }
    }
    return false;
}

bool PacketLoggerFlagsHelper::TryParse(const char* text, PacketLoggerFlags& flags)
{
    using Oru::Wy::Core::EqualsIgnoreCase;
    flags = PacketLoggerFlags::None;
    if (text == nullptr || *text == '\0')
        return true;
    const std::string_view word(text);
    if (EqualsIgnoreCase(word, "none"))
        return true;
    // Decides every one-character text by letter alone, so "h" fails although "H" and "handle"
    // both give Handle.
    if (word.size() == 1)
        return TryParseLetter(word[0], flags);

    if (EqualsIgnoreCase(word, "default")) {
        flags = PacketLoggerFlags::Default;
        return true;
    }
    if (EqualsIgnoreCase(word, "id")) {
        flags = PacketLoggerFlags::Id;
        return true;
    }
    if (EqualsIgnoreCase(word, "all")) {
        flags = PacketLoggerFlags::All;
        return true;
    }
    // Starts past None, which was matched above. The whole text must be one name: "read" gives 1
    // << 3, while "Write|Read" matches nothing.
    for (std::size_t i = 1; i <= FlagCount; ++i) {
        if (EqualsIgnoreCase(word, _names[i])) {
            flags = static_cast<PacketLoggerFlags>(1u << (i - 1));
            return true;
        }
    }
    return false;
}

PacketLoggerFlags PacketLoggerFlagsHelper::Parse(const char* text)
{
    PacketLoggerFlags flags = PacketLoggerFlags::None;
    // A null text parses as None, so the concatenation below only sees a real string.
    if (!TryParse(text, flags))
        throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, std::string("PacketLoggerFlags cannot parse ") + text);
    return flags;
}

std::ostream& PacketLoggerFlagsHelper::ToStream(std::ostream& os, PacketLoggerFlags flags)
{
    const auto bits = static_cast<uint32_t>(flags);
    if (bits == 0)
        return os << _names[0];
    // Stays empty until something has been written, so no "|" leads the text.
    const char* separator = "";
    for (std::size_t i = 1; i <= FlagCount; ++i) {
        if ((bits & (1u << (i - 1))) != 0) {
            os << separator << _names[i];
            separator = "|";
        }
    }
    // Keeps unknown bits visible: 0x1001 prints as "Handle|0x1000", and 0x1000 alone as "0x1000".
    if (const uint32_t undefined = bits & ~DefinedBits) {
        Oru::Wy::Core::StreamFlagsGuard guard(os, std::ios_base::hex, 0, ' ');
        os << separator << "0x" << undefined;
    }
    return os;
}

std::string PacketLoggerFlagsHelper::ToString(PacketLoggerFlags flags)
{
    std::ostringstream os;
    ToStream(os, flags);
    return os.str();
}

} // namespace Oru::DevireController::Communication
