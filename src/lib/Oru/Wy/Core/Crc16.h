// The CRC-16/ARC checksum (reflected polynomial 0xA001, initial 0, no final xor).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace Oru::Wy::Core {

class Crc16
{
public:
    Crc16() = default;
    // Continues a CRC computed earlier.
    explicit Crc16(uint16_t start) : _value(start) {}

    uint16_t Next(unsigned char byte);
    // Neither overload resets the register first.
    uint16_t Value(unsigned char byte, unsigned int count);
    uint16_t Value(const unsigned char* data, unsigned int length);
    uint16_t GetValue() const { return _value; }

    // One CRC per `chunk` bytes; the last chunk is completed with `pad`.
    static std::vector<unsigned short> GetValues(const unsigned char* data, int length, unsigned short chunk,
                                                 unsigned char pad);

private:
    static const std::array<uint16_t, 256> _table;
    uint16_t _value = 0;
};

} // namespace Oru::Wy::Core
