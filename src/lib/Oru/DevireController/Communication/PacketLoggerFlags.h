// What the packet trace shows: the flag bits, their names and letters, and parsing them from text.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace Oru::DevireController::Communication {

enum class PacketLoggerFlags : uint32_t
{
    None = 0,
    // Line prefix: the connection's handle.
    Handle = 0x001,
    // Line prefix: the connection's name.
    Name = 0x002,
    // A "Writing" line for every packet written.
    Write = 0x004,
    // A "READ" line for every reply read, with its byte count.
    Read = 0x008,
    // The bytes of written packets and replies.
    Data = 0x010,
    // The readable text of written packets; acknowledgements marked.
    Protocol = 0x020,
    // Times between packets and write durations.
    Elapsed = 0x040,
    // A line for a read that timed out.
    Timeout = 0x080,
    // Notifications that differ from the last one shown, as state text.
    NewNotifications = 0x100,
    // Every notification, in hexadecimal.
    AllNotifications = 0x200,
    // Enables tracing without a line of its own.
    Warning = 0x400,
    // A line for a failed write or read.
    Fatal = 0x800,

    // Handle, Name, Protocol, NewNotifications and Fatal.
    Default = 0x923,
    Id = 0x003,
    All = 0xFFF,
};

constexpr PacketLoggerFlags operator|(PacketLoggerFlags a, PacketLoggerFlags b)
{
    return static_cast<PacketLoggerFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

constexpr PacketLoggerFlags operator&(PacketLoggerFlags a, PacketLoggerFlags b)
{
    return static_cast<PacketLoggerFlags>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}

constexpr PacketLoggerFlags operator~(PacketLoggerFlags a)
{
    return static_cast<PacketLoggerFlags>(~static_cast<uint32_t>(a));
}

// Whether any flag of `any` is set in `flags`.
constexpr bool HasAny(PacketLoggerFlags flags, PacketLoggerFlags any)
{
    return (flags & any) != PacketLoggerFlags::None;
}

class PacketLoggerFlagsHelper
{
public:
    // One flag or group from a text: a letter of the table (case-sensitive:
    // n is Name, N NewNotifications), or without regard to case a flag name
    // or "default", "id", "all", "none". A null or empty text gives None.
    // False when the text names nothing; `flags` is None then.
    static bool TryParse(const char* text, PacketLoggerFlags& flags);
    // TryParse, or BaseException "PacketLoggerFlags cannot parse " and the text.
    static PacketLoggerFlags Parse(const char* text);
    // The flag of one letter of the table ('0' gives None); false for any
    // other character, `flags` then None.
    static bool TryParseLetter(char letter, PacketLoggerFlags& flags);
    // "None" for 0, else the names of the set bits in table order joined by
    // "|"; bits beyond the defined ones follow as one hexadecimal number.
    static std::ostream& ToStream(std::ostream& os, PacketLoggerFlags flags);
    static std::string ToString(PacketLoggerFlags flags);

private:
    // Index i names the bit value 1 << (i - 1); index 0 is None.
    static const char* const _names[13];
    static const char _letters[14];
};

} // namespace Oru::DevireController::Communication
