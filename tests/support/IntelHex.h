// Intel-hex record lines and files for firmware tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace Oru::Testing {

// ":" and the record bytes in upper-case hexadecimal with their checksum, no line end.
inline std::string HexRecord(uint8_t type, uint16_t address, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> bytes{static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                               static_cast<uint8_t>(address & 0xFF), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (const uint8_t byte : bytes)
        sum += byte;
    bytes.push_back(static_cast<uint8_t>(-sum & 0xFF));
    std::string line = ":";
    char pair[3];
    for (const uint8_t byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", byte);
        line += pair;
    }
    return line;
}

// An extended linear address record: the upper 16 bits of the addresses that follow.
inline std::string LinearRecord(uint16_t upper)
{
    return HexRecord(4, 0, {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper & 0xFF)});
}

inline std::string SegmentRecord(uint16_t segment)
{
    return HexRecord(2, 0, {static_cast<uint8_t>(segment >> 8), static_cast<uint8_t>(segment & 0xFF)});
}

inline std::string EndRecord()
{
    return HexRecord(1, 0, {});
}

// Each line followed by a line feed.
inline void WriteLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines)
        file << line << '\n';
}

// A firmware file of `records` data records of 16 bytes from 0x9D007800 (byte i of
// record r is r + i), after an extended linear address record and before the end record.
inline std::vector<std::string> FirmwareLines(unsigned records)
{
    std::vector<std::string> lines{LinearRecord(0x9D00)};
    for (unsigned r = 0; r < records; ++r) {
        std::vector<uint8_t> data(16);
        for (unsigned i = 0; i < 16; ++i)
            data[i] = static_cast<uint8_t>(r + i);
        lines.push_back(HexRecord(0, static_cast<uint16_t>(0x7800 + 16 * r), data));
    }
    lines.push_back(EndRecord());
    return lines;
}

} // namespace Oru::Testing
