// Sub-command names and the readable texts of written reports.
#include "Oru/DevireController/Tessolan/Command/Commands.h"

#include "Oru/DevireController/Tessolan/Command/Packets.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/StreamFlagsGuard.h"

#include <iterator>

namespace Oru::DevireController::Tessolan::Command {

namespace {

// Bounds-checked reading of a report of `size` bytes.
class PacketView
{
public:
    // A null buffer counts as size 0, so Has refuses every offset and the null pointer is not
    // read.
    PacketView(const void* buffer, std::size_t size)
        : _bytes(static_cast<const uint8_t*>(buffer)), _size(buffer == nullptr ? 0 : size)
    {
    }

    // The last byte read must lie inside the report: a word at offset 3 needs at least 5 bytes.
    bool Has(std::size_t offset, std::size_t width = 1) const { return offset + width <= _size; }
    // Byte, Word and GetDataSize do no checking themselves; the caller must first have established
    // through Has, or a known minimum size, that the bytes exist.
    unsigned int Byte(std::size_t offset) const { return _bytes[offset]; }
    unsigned int Word(std::size_t offset) const { return LittleEndian::Read16(_bytes + offset); }
    // The declared length from the report's third byte, which may differ from the number of bytes
    // in the buffer.
    unsigned int GetDataSize() const { return _bytes[2]; }

private:
    const uint8_t* _bytes;
    std::size_t _size;
};

// Numbers in the texts are decimal whatever the stream was set to.
class DecimalGuard : public Oru::Wy::Core::StreamFlagsGuard
{
public:
    explicit DecimalGuard(std::ostream& os) : StreamFlagsGuard(os, std::ios_base::dec, 0, ' ') {}
};

} // namespace

// Two bytes are required, not one, so a caller that gets true may read the sub-command at offset 1
// as well.
bool CommandId::Is(uint8_t command, const void* buffer, std::size_t size)
{
    return buffer != nullptr && size >= 2 && static_cast<const uint8_t*>(buffer)[0] == command;
}

const char* Leds::GetSubName(uint8_t index)
{
    static constexpr const char* names[] = {"Master", "WorkingGroup1", "WorkingGroup2", "JogDial"};
    constexpr unsigned int length = std::size(names);
    // The index one past the table, 4 here, is accepted too and gives an empty name; the other
    // tables follow the same pattern.
    PRECONDITION(index <= length);
    return index < length ? names[index] : "";
}

const char* Oled::GetSubName(uint8_t index)
{
    // The empty entries hold the places of values 1 to 3 and 6, so that Bar stays at 4, Icons at 5
    // and Background at 7.
    static constexpr const char* names[] = {"FullScreen", "", "", "", "Bar", "Icons", "", "Background"};
    constexpr unsigned int size = std::size(names);
    PRECONDITION(index <= size);
    return index < size ? names[index] : "";
}

// There is no table here, so any index is accepted and gives an empty name.
const char* Info::GetSubName(uint8_t)
{
    return "";
}

const char* Flash::GetSubName(uint8_t index)
{
    static constexpr const char* names[] = {"Write", "Erase", "Verify", "Read"};
    constexpr unsigned int size = std::size(names);
    PRECONDITION(index <= size);
    return index < size ? names[index] : "";
}

const char* Parameters::GetSubName(uint8_t index)
{
    static constexpr const char* names[] = {"Debounce",        "Prescale",    "Display",      "StateFrequency",
                                            "WriteParameters", "StartMode",   "ReadDebounce", "ReadPrescale",
                                            "ReadDisplay"};
    constexpr unsigned int size = std::size(names);
    PRECONDITION(index <= size);
    return index < size ? names[index] : "";
}

const char* Test::GetSubName(uint8_t index)
{
    static constexpr const char* names[] = {"Start", "Stop"};
    constexpr unsigned int length = std::size(names);
    PRECONDITION(index <= length);
    return index < length ? names[index] : "";
}

const char* Debounce::GetSubName(uint8_t index)
{
    static constexpr const char* names[] = {"Lever", "Dial"};
    constexpr unsigned int length = std::size(names);
    PRECONDITION(index <= length);
    return index < length ? names[index] : "";
}

// The command byte is not checked here. A one-byte report writes nothing, two bytes give the
// names, and a third adds the declared length: a sub-command of 3 with length 24 ends in "JogDial
// 24 bytes".
std::ostream& Leds::Log(std::ostream& os, const void* buffer, std::size_t size)
{
    const PacketView packet(buffer, size);
    if (!packet.Has(1))
        return os;
    DecimalGuard guard(os);
    os << Name << GetSubName(static_cast<uint8_t>(packet.Byte(1)));
    if (packet.Has(2))
        os << ' ' << packet.GetDataSize() << " bytes";
    return os;
}

// Each field is checked just before it is printed, so a report that is cut short leaves a partial
// text without the closing parenthesis. A complete FullScreen report with value 5 reads
// "Oled::SetFullScreen(5)".
std::ostream& Oled::Log(std::ostream& os, const void* buffer, std::size_t size)
{
    PRECONDITION(buffer);
    const PacketView packet(buffer, size);
    if (!packet.Has(0) || packet.Byte(0) != Command)
        return os;
    DecimalGuard guard(os);
    os << "Oled::Set";
    if (!packet.Has(1))
        return os;
    const unsigned int action = packet.Byte(1);
    os << GetSubName(static_cast<uint8_t>(action)) << '(';
    if (action == FullScreen || action == Bar) {
        if (!packet.Has(2))
            return os;
        // The length must be 1 because the single value at offset 3 is all that gets printed.
        PRECONDITION(packet.GetDataSize() == 1);
        if (!packet.Has(3))
            return os;
        os << packet.Byte(3);
    } else if (action == Icons) {
        if (!packet.Has(2))
            return os;
        // Icon data is summed up by its declared length; the content is not printed.
        os << packet.GetDataSize() << " bytes";
    } else if (action == Background) {
        if (!packet.Has(2))
            return os;
        PRECONDITION(packet.GetDataSize() == 2);
        // The two data bytes sit at offsets 3 and 4 and only the second is printed, hence the
        // check for offset 4.
        if (!packet.Has(4))
            return os;
        os << packet.Byte(4);
    }
    // An action without a branch of its own also ends here, with nothing between the parentheses.
    return os << ')';
}

std::ostream& Info::Log(std::ostream& os, const void* buffer, std::size_t size)
{
    // Only the command and sub-command are looked at.
    return LogName(os, Packet::FromReport(buffer, size < 2 ? size : 2));
}

std::ostream& Flash::Log(std::ostream& os, const void* buffer, std::size_t size)
{
    PRECONDITION(CommandId::Is(Command, buffer, size));
    const PacketView packet(buffer, size);
    DecimalGuard guard(os);
    // Needs no Has check: the precondition above already demands two bytes.
    const unsigned int operation = packet.Byte(1);
    os << Name << GetSubName(static_cast<uint8_t>(operation)) << ' ';
    switch (operation) {
    case Write:
    case Read:
        // Two little-endian words follow the length byte, at offsets 3 and 5, and are printed as a
        // pair. Data bytes 1, 0, 2, 0 give "1:2"; with only the first word present the text stops
        // after "1".
        if (!packet.Has(3, 2))
            return os;
        os << packet.Word(3);
        if (!packet.Has(5, 2))
            return os;
        os << ':' << packet.Word(5);
        // The two words just printed take four of the declared data bytes, so a length of 36 is
        // shown as "32 bytes".
        if (operation == Write) {
            // Size is at least 7 here, so the data length byte is present.
            os << ' ' << static_cast<unsigned int>(static_cast<uint8_t>(packet.GetDataSize() - 4)) << " bytes";
        } else {
            // A Read states its count in a byte of its own at offset 7, so the full text needs
            // eight bytes.
            if (!packet.Has(7))
                return os;
            os << ' ' << packet.Byte(7) << " bytes";
        }
        return os;
    case Erase:
    case Verify: {
        // A Verify request carries no count byte; its text then ends here.
        if (!packet.Has(5))
            return os;
        // The count lies behind the first sector's word, so the check for offset 5 covers both
        // reads.
        const unsigned int count = packet.Byte(5);
        const unsigned int first = packet.Word(3);
        // The end is exclusive, as the outward bracket shows: first 8 and count 4 print "4
        // sectors: [8->12[".
        return os << count << " sectors: [" << first << "->" << first + count << '[';
    }
    default:
        return os;
    }
}

// The buffer must not be null, but it may be short: an empty report or another command's report
// writes nothing, and a short one keeps the fields that were complete.
std::ostream& Parameters::Log(std::ostream& os, const void* buffer, std::size_t size)
{
    const uint8_t* data = static_cast<const uint8_t*>(buffer);
    PRECONDITION(data);
    const PacketView packet(buffer, size);
    if (!packet.Has(0) || data[0] != Command)
        return os;
    DecimalGuard guard(os);
    os << "Parameters::Set";
    if (!packet.Has(1))
        return os;
    const unsigned int parameter = data[1];
    os << GetSubName(static_cast<uint8_t>(parameter));
    switch (parameter) {
    // The jog word is at offset 3 with its byte at 5, the lever word at 6 with its byte at 8, so
    // the full text needs nine bytes. Words 50 and 20 with bytes 3 and 2 give "jog: 50 3 lever: 20
    // 2".
    case Debounce:
        if (!packet.Has(3, 2))
            return os;
        os << "jog: " << packet.Word(3);
        if (!packet.Has(5))
            return os;
        os << ' ' << packet.Byte(5);
        if (!packet.Has(6, 2))
            return os;
        os << " lever: " << packet.Word(6);
        if (!packet.Has(8))
            return os;
        return os << ' ' << packet.Byte(8);
    case Display:
    case StartMode:
        if (!packet.Has(2))
            return os;
        // Display and StartMode share one layout: a length of 1, then the value at offset 3.
        PRECONDITION(data[2] == 1);
        if (!packet.Has(3))
            return os;
        return os << '(' << packet.Byte(3) << ')';
    case StateFrequency:
        // Unlike the cases above, a length other than 2 is no precondition failure; the text just
        // ends after the parameter's name.
        if (!packet.Has(2) || data[2] != 2 || !packet.Has(3, 2))
            return os;
        return os << StateFrequencyPacket(static_cast<uint16_t>(packet.Word(3)));
    // The remaining parameters are shown by name only, whatever data they carry.
    default:
        return os;
    }
}

// Neither the command byte nor the size is a precondition: a null or empty report still writes the
// command's name.
std::ostream& Test::Log(std::ostream& os, const void* buffer, std::size_t size)
{
    const PacketView packet(buffer, size);
    os << Name;
    if (packet.Has(1))
        os << ' ' << GetSubName(static_cast<uint8_t>(packet.Byte(1)));
    return os;
}

std::ostream& Brake::Log(std::ostream& os, const void* buffer, std::size_t size)
{
    const PacketView packet(buffer, size);
    os << Name;
    // Byte 1 is the value itself rather than a sub-command, and anything but 0 counts as on.
    if (packet.Has(1))
        os << ' ' << (packet.Byte(1) != 0 ? "on" : "off");
    return os;
}

std::ostream& Debounce::Log(std::ostream& os, const void* buffer, std::size_t size)
{
    const PacketView packet(buffer, size);
    os << Name;
    // The sub-name follows without a space, whereas Test::Log puts one in between.
    if (packet.Has(1))
        os << GetSubName(static_cast<uint8_t>(packet.Byte(1)));
    return os;
}

// The list must match the switch in LogText: a command added to only one of them would be
// announced without a text, or printed though this returns false.
bool HasText(uint8_t command)
{
    switch (command) {
    case CommandId::Leds:
    case CommandId::Oled:
    case CommandId::Info:
    case CommandId::Flash:
    case CommandId::Parameters:
    case CommandId::Test:
    case CommandId::Brake:
    case CommandId::Debounce:
        return true;
    default:
        return false;
    }
}

// Picks the formatter by the first byte. Several of them, such as Leds::Log and Brake::Log, do not
// check the command themselves and depend on this choice. An empty report or an unknown command
// leaves the stream as it was.
std::ostream& LogText(std::ostream& os, const void* buffer, std::size_t size)
{
    if (buffer == nullptr || size == 0)
        return os;
    switch (static_cast<const uint8_t*>(buffer)[0]) {
    case CommandId::Leds:
        return Leds::Log(os, buffer, size);
    case CommandId::Oled:
        return Oled::Log(os, buffer, size);
    case CommandId::Info:
        return Info::Log(os, buffer, size);
    case CommandId::Flash:
        return Flash::Log(os, buffer, size);
    case CommandId::Parameters:
        return Parameters::Log(os, buffer, size);
    case CommandId::Test:
        return Test::Log(os, buffer, size);
    case CommandId::Brake:
        return Brake::Log(os, buffer, size);
    case CommandId::Debounce:
        return Debounce::Log(os, buffer, size);
    default:
        return os;
    }
}

} // namespace Oru::DevireController::Tessolan::Command
