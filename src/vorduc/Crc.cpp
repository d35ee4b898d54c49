// Flash CRCs: CRC-16/ARC sliced by sixteen bytes, then by eight, then byte by byte.
#include "vorduc/Crc.h"

#include "vorduc/IconInfo.h"

#include "Oru/Wy/Core/Crc16.h"

#include <cstddef>

namespace {

// Slicing: table k gives the CRC of a byte followed by k zero bytes, so that sixteen or eight bytes
// are taken at once instead of one at a time along the register's dependency chain.
struct SliceTables
{
    SliceTables()
    {
        for (unsigned i = 0; i < 256; ++i) {
            uint16_t value = static_cast<uint16_t>(i);
            for (int bit = 0; bit < 8; ++bit)
                value = static_cast<uint16_t>((value & 1) != 0 ? (value >> 1) ^ 0xA001 : value >> 1);
            table[0][i] = value;
        }
        for (unsigned k = 1; k < 16; ++k)
            for (unsigned i = 0; i < 256; ++i)
                table[k][i] = static_cast<uint16_t>((table[k - 1][i] >> 8) ^ table[0][table[k - 1][i] & 0xFF]);
    }
    uint16_t table[16][256];
};

const SliceTables slices;

constexpr uint16_t sectorBytes = 4096;
constexpr uint16_t firstIconSector = 2;
constexpr uint16_t firstScreenSector = 247;

} // namespace

uint16_t crc_next(uint16_t crc, uint8_t byte)
{
    return Oru::Wy::Core::Crc16(crc).Next(byte);
}

uint16_t crc_continouscalc(uint16_t crc, const uint8_t* data, uint16_t length)
{
    const auto& t = slices.table;
    std::size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        const uint8_t* b = data + i;
        const unsigned low = (crc ^ b[0]) & 0xFF;
        const unsigned high = ((crc >> 8) ^ b[1]) & 0xFF;
        // The bytes that do not meet the register are combined apart, off its dependency chain.
        const unsigned rest = t[13][b[2]] ^ t[12][b[3]] ^ t[11][b[4]] ^ t[10][b[5]] ^ t[9][b[6]] ^ t[8][b[7]] ^
                              t[7][b[8]] ^ t[6][b[9]] ^ t[5][b[10]] ^ t[4][b[11]] ^ t[3][b[12]] ^ t[2][b[13]] ^
                              t[1][b[14]] ^ t[0][b[15]];
        crc = static_cast<uint16_t>(t[15][low] ^ t[14][high] ^ rest);
    }
    if (i + 8 <= length) {
        const uint8_t* b = data + i;
        const unsigned low = (crc ^ b[0]) & 0xFF;
        const unsigned high = ((crc >> 8) ^ b[1]) & 0xFF;
        crc = static_cast<uint16_t>(t[7][low] ^ t[6][high] ^ t[5][b[2]] ^ t[4][b[3]] ^ t[3][b[4]] ^ t[2][b[5]] ^
                                    t[1][b[6]] ^ t[0][b[7]]);
        i += 8;
    }
    for (; i < length; ++i)
        crc = static_cast<uint16_t>(t[0][(crc ^ data[i]) & 0xFF] ^ (crc >> 8));
    return crc;
}

std::vector<uint16_t> GetSectorCrc(const std::vector<uint8_t>& data, uint16_t sectorSize)
{
    const auto values =
        Oru::Wy::Core::Crc16::GetValues(data.data(), static_cast<int>(data.size()), sectorSize, 0xFF);
    return std::vector<uint16_t>(values.begin(), values.end());
}

uint16_t GetCrc(uint16_t sector)
{
    if (sector < firstIconSector)
        return 0;
    if (sector < firstScreenSector) {
        const int icon = sector - firstIconSector;
        if (icon >= GetIconCount())
            return 0;
        const IconInfo& info = GetIconInfo(icon);
        const uint32_t size = uint32_t(info.height) * (uint32_t(info.width) * info.bits / 8);
        Oru::Wy::Core::Crc16 crc(info.crc);
        if (size < sectorBytes)
            crc.Value(0xFF, sectorBytes - size);
        return crc.GetValue();
    }
    const auto screen = static_cast<uint8_t>((sector - firstScreenSector) / 2);
    if (screen >= GetScreenCount())
        return 0;
    if ((sector - firstScreenSector) % 2 == 0)
        return GetScreenInfo(screen).crc;
    return Oru::Wy::Core::Crc16().Value(GetScreenData(screen) + sectorBytes, sectorBytes);
}
