// Dumps of module packets and byte arrays for the traces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

namespace Oru::DevireController::Vorduc {

// A packet is [command][sub-command][data length][data...]. The raw forms check
// nothing: the caller passes bytes that exist (a 64-byte report for LowLog).
class Log
{
public:
    // Each value and one blank, in the stream's number format.
    static std::ostream& LogShortArray(std::ostream& os, const uint16_t* values, std::size_t count);
    // The bytes separated by one blank.
    static std::ostream& LogArray(std::ostream& os, const uint8_t* data, std::size_t count);
    // "ack", "ack too small", "ack length should be 2 <n>" or "unknown"; no line end.
    static std::ostream& LogAck(std::ostream& os, const uint8_t* packet, std::size_t size);
    // One line per colour: "  0xRRGGBB rgb(  r,   g,   b)".
    static std::ostream& LogRgbArray(std::ostream& os, const uint8_t* data, std::size_t count);
    // Each byte as two upper-case hexadecimal digits and one blank.
    static std::ostream& LogHexArray(std::ostream& os, const uint8_t* data, std::size_t count);
    // A sent packet, or an answer that is not a state notification.
    static std::ostream& LowLog(std::ostream& os, bool reply, const uint8_t* packet);
    // Throws std::runtime_error when the packet does not fit the vector.
    static std::ostream& LowLog(std::ostream& os, bool reply, const std::vector<uint8_t>& packet);
};

} // namespace Oru::DevireController::Vorduc
