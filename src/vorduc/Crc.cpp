// Flash CRCs over the foundation library's CRC-16/ARC table.
#include "vorduc/Crc.h"

#include "vorduc/IconInfo.h"

#include "Oru/Wy/Core/Crc16.h"

namespace {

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
    return Oru::Wy::Core::Crc16(crc).Value(data, length);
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
