// OLED flash pack bytes built by the tests: a header sector and the sectors it announces.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Oru::Testing {

constexpr size_t PackSectorSize = 4096;
constexpr size_t PackIconSize = 384;

struct PackLayout
{
    uint32_t iconsCount = 0;
    uint32_t screensCount = 0;
    uint32_t iconsSector = 2;
    uint32_t headerVersion = 0x00050100;
    uint32_t dataVersion = 0x01020304;
    std::vector<std::string> names;
    // When set, stored as the names' used-bytes word instead of their real length.
    bool overrideUsedBytes = false;
    uint32_t usedBytes = 0;
};

inline void Put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The byte that fills icon `icon` of a pack (its index within the pack).
inline uint8_t IconByte(uint32_t icon)
{
    return static_cast<uint8_t>(0x10 + icon);
}

// The byte that fills sector `sector` of the screens (its index among the screen sectors).
inline uint8_t ScreenSectorByte(uint32_t sector)
{
    return static_cast<uint8_t>(0xA0 + sector);
}

// The bytes after the last icon of an icon sector.
constexpr uint8_t IconSectorTailByte = 0xEE;

inline std::vector<uint8_t> HeaderSector(const PackLayout& layout)
{
    std::vector<uint8_t> sector(PackSectorSize, 0);
    sector[0] = 'O';
    sector[1] = 'R';
    sector[2] = 'U';
    Put32(sector, 4, layout.headerVersion);
    Put32(sector, 8, layout.dataVersion);
    Put32(sector, 12, layout.iconsSector);
    Put32(sector, 16, layout.iconsCount);
    Put32(sector, 20, layout.screensCount);
    size_t at = 544;
    for (const std::string& name : layout.names) {
        sector[at++] = static_cast<uint8_t>(name.size());
        for (char c : name)
            sector[at++] = static_cast<uint8_t>(c);
    }
    Put32(sector, 536, layout.overrideUsedBytes ? layout.usedBytes : static_cast<uint32_t>(at - 544));
    return sector;
}

// The header sector, the icon sectors (each icon filled with its IconByte, the rest of a
// sector with IconSectorTailByte) and the screen sectors (each filled with its ScreenSectorByte).
inline std::vector<uint8_t> PackBytes(const PackLayout& layout)
{
    std::vector<uint8_t> bytes = HeaderSector(layout);
    const uint32_t iconsPerSector = PackSectorSize / PackIconSize;
    const uint32_t iconSectors = (layout.iconsCount + iconsPerSector - 1) / iconsPerSector;
    for (uint32_t s = 0; s < iconSectors; ++s) {
        std::vector<uint8_t> sector(PackSectorSize, IconSectorTailByte);
        for (uint32_t j = 0; j < iconsPerSector; ++j) {
            const uint32_t icon = s * iconsPerSector + j;
            if (icon < layout.iconsCount)
                std::fill_n(sector.begin() + j * PackIconSize, PackIconSize, IconByte(icon));
        }
        bytes.insert(bytes.end(), sector.begin(), sector.end());
    }
    for (uint32_t s = 0; s < 2 * layout.screensCount; ++s)
        bytes.insert(bytes.end(), PackSectorSize, ScreenSectorByte(s));
    return bytes;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace Oru::Testing
