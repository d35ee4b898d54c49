// CRC-16/ARC with a byte-wise table.
#include "Oru/Wy/Core/Crc16.h"

#include "Oru/Wy/Core/Exception.h"

#include <algorithm>

namespace Oru::Wy::Core {

namespace {
// Computes the checksum one byte at a time from a 256-entry table, with _value as the running
// register. Next and both Value overloads carry on from that register, so data may be fed in
// pieces, while GetValues starts a fresh Crc16 for each chunk.
constexpr std::array<uint16_t, 256> MakeTable()
{
    std::array<uint16_t, 256> table{};
    for (unsigned int i = 0; i < 256; ++i) {
        uint16_t value = static_cast<uint16_t>(i);
        // For i = 1 the eight steps run 0xA001, 0xF001, 0xD801, 0xCC01, 0xC601, 0xC301, 0xC181,
        // 0xC0C1, and the last one becomes table[1].
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? static_cast<uint16_t>((value >> 1) ^ 0xA001) : static_cast<uint16_t>(value >> 1);
        table[i] = value;
    }
    return table;
}
} // namespace

const std::array<uint16_t, 256> Crc16::_table = MakeTable();

uint16_t Crc16::Next(unsigned char byte)
{
    _value = static_cast<uint16_t>(_table[(_value ^ byte) & 0xFF] ^ (_value >> 8));
    return _value;
}

uint16_t Crc16::Value(unsigned char byte, unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i)
        Next(byte);
    return _value;
}

uint16_t Crc16::Value(const unsigned char* data, unsigned int length)
{
    // A local register: the member would be stored back after every byte, since the data may alias it.
    uint16_t value = _value;
    for (unsigned int i = 0; i < length; ++i)
        value = static_cast<uint16_t>(_table[(value ^ data[i]) & 0xFF] ^ (value >> 8));
    _value = value;
    return _value;
}

std::vector<unsigned short> Crc16::GetValues(const unsigned char* data, int length, unsigned short chunk,
                                             unsigned char pad)
{
    std::vector<unsigned short> values;
    // Returns before the checks, so an empty input may come with null data or a zero chunk.
    if (length <= 0)
        return values;
    // A zero chunk would never advance the loop below.
    PRECONDITION(chunk > 0);
    PRECONDITION(data);
    // With length 10 and chunk 4 the offsets are 0, 4 and 8; the last takes 2 bytes and adds 2
    // pads. The 64-bit offset cannot overflow when length is near the int maximum.
    for (int64_t offset = 0; offset < length; offset += chunk) {
        Crc16 crc;
        const auto taken = static_cast<unsigned int>(std::min<int64_t>(chunk, length - offset));
        crc.Value(data + offset, taken);
        crc.Value(pad, chunk - taken);
        values.push_back(crc.GetValue());
    }
    return values;
}

} // namespace Oru::Wy::Core
