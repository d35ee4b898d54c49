// Packet and array dumps.
#include "vorduc/Log.h"

#include "vorduc/Module.h"
#include "vorduc/StreamFlags.h"

#include <algorithm>
#include <iomanip>
#include <stdexcept>
#include <string>

namespace Oru::DevireController::Vorduc {

namespace {

// Writes module packets and byte arrays as text on the caller's stream. Bytes go through Number,
// since a uint8_t put on a stream directly would print as a character. LowLog sorts a packet:
// requests and two kinds of answer get the full PacketLine, acknowledgements a short text and
// command 0x81 nothing. Its vector form first copies the bytes into a longer zeroed buffer.
unsigned Number(uint8_t byte)
{
    return byte;
}

void PacketLine(std::ostream& os, const uint8_t* packet)
{
    os << " cmd " << Number(packet[0]) << '/' << Number(packet[1]) << ' ' << Number(packet[2]) << " bytes: ";
    Log::LogHexArray(os, packet + 3, packet[2]);
    os << '\n';
}

} // namespace

std::ostream& Log::LogShortArray(std::ostream& os, const uint16_t* values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        os << values[i] << ' ';
    return os;
}

std::ostream& Log::LogArray(std::ostream& os, const uint8_t* data, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            os << ' ';
        os << Number(data[i]);
    }
    return os;
}

std::ostream& Log::LogAck(std::ostream& os, const uint8_t* packet, std::size_t size)
{
    // The two mark bytes are at 3 and 4, so at least five bytes must exist before they are read.
    if (size <= 4)
        os << "ack too small";
    else if (packet[2] != 2)
        os << "ack length should be 2 " << Number(packet[2]);
    else if (packet[3] == 0xAA && packet[4] == 0x55)
        os << "ack";
    else
        os << "unknown";
    return os;
}

std::ostream& Log::LogRgbArray(std::ostream& os, const uint8_t* data, std::size_t count)
{
    const HexFlags guard(os);
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* rgb = data + 3 * i;
        // Bytes 40, 0, 16 give "  0x280010 rgb( 40,   0,  16)". A setw holds for one value, so it
        // is set again for each byte.
        os << "  0x" << std::hex << std::setfill('0');
        for (int c = 0; c < 3; ++c)
            os << std::setw(2) << Number(rgb[c]);
        os << " rgb(" << std::dec << std::setfill(' ');
        for (int c = 0; c < 3; ++c)
            os << (c > 0 ? ", " : "") << std::setw(3) << Number(rgb[c]);
        os << ")\n";
    }
    return os;
}

std::ostream& Log::LogHexArray(std::ostream& os, const uint8_t* data, std::size_t count)
{
    const HexFlags guard(os);
    for (std::size_t i = 0; i < count; ++i)
        os << std::setw(2) << Number(data[i]) << ' ';
    return os;
}

std::ostream& Log::LowLog(std::ostream& os, bool reply, const uint8_t* packet)
{
    if (!reply) {
        PacketLine(os, packet);
        return os;
    }
    const uint8_t command = packet[0];
    const uint8_t subCommand = packet[1];
    if ((command == 4 && subCommand == 0) || (command == 5 && subCommand == 3)) {
        PacketLine(os, packet);
        return os;
    }
    if (command == 0x81)
        return os;
    if (packet[3] == 0xAA && packet[4] == 0x55) {
        os << "ack " << Number(command) << '/' << Number(subCommand);
        return os;
    }
    // The two checks are independent: both texts can appear, and the packet line follows in either
    // case.
    if (packet[3] == 0xFF)
        os << " unknown command " << Number(command) << '\n';
    if (packet[4] == 0xFF)
        os << " unknown sub command " << Number(subCommand) << '\n';
    PacketLine(os, packet);
    return os;
}

std::ostream& Log::LowLog(std::ostream& os, bool reply, const std::vector<uint8_t>& packet)
{
    // CheckBuffer lets a data length of up to size - 1 pass, so PacketLine may reach 3 + size - 1
    // = size + 2 bytes; a 100-byte vector therefore gets a 102-byte report.
    Module::CheckBuffer(packet.data(), static_cast<unsigned>(packet.size()));
    // The packet form reads two data bytes and up to 255 data bytes past the
    // header: a zero-filled report keeps a short vector's reads inside.
    std::vector<uint8_t> report(std::max<std::size_t>(64, packet.size() + 2), 0);
    std::copy(packet.begin(), packet.end(), report.begin());
    return LowLog(os, reply, report.data());
}

} // namespace Oru::DevireController::Vorduc
