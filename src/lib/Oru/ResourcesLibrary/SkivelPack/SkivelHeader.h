// The header sector of an OLED flash pack, read by a byte copy and checked.
#pragma once

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/RawPStringArray.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace Oru::ResourcesLibrary {

// A pack version word as its four bytes, most significant first, in decimal joined by
// dots: 0x00050100 is "0.5.1.0".
std::string PackVersionText(uint32_t version);

// The object's memory is the header sector as stored in the pack file: unsigned 32-bit
// little-endian fields, then the icon names as one RawPStringArray that fills the sector.
// The pack's sectors are `sectorSize` bytes; icons of `iconSize` bytes begin at flash
// sector `iconsSector`, never below `firstIconsSector`, in a flash of `maxSectorCount` sectors.
template <uint32_t maxSectorCount, uint32_t sectorSize, uint32_t firstIconsSector, uint32_t iconSize>
class SkivelHeader
{
public:
    static constexpr uint8_t Magic[4] = {'O', 'R', 'U', 0};
    static constexpr uint32_t BaseHeaderSize = 536;
    static constexpr uint32_t CurrentVersion = 0x00050100;

    static constexpr uint32_t MaxSectorCount = maxSectorCount;
    static constexpr uint32_t SectorSize = sectorSize;
    static constexpr uint32_t FirstIconsSector = firstIconsSector;
    // The highest flash sector at which a pack's icons may begin.
    static constexpr uint32_t LastIconsSector = 23;
    static constexpr uint32_t IconSize = iconSize;
    static constexpr uint32_t IconsPerSector = sectorSize / iconSize;
    // A screen of 256 x 64 pixels at 4 bits takes two sectors.
    static constexpr uint32_t SectorsPerScreen = 2;
    static constexpr uint32_t NamesCapacity =
        sectorSize - BaseHeaderSize - static_cast<uint32_t>(Oru::Wy::Core::RawPStringArray<1>::HeaderSize);

    uint8_t magic[4] = {Magic[0], Magic[1], Magic[2], Magic[3]};
    uint32_t headerVersion = 0;
    uint32_t dataVersion = 0;
    uint32_t iconsSector = 0;
    uint32_t iconsCount = 0;
    uint32_t screensCount = 0;
    uint8_t reserved[512] = {};
    Oru::Wy::Core::RawPStringArray<NamesCapacity> iconsNames;

    // Fills the header from `size` bytes (a whole header sector in use) once they pass every
    // check: more than the base header and no more than the sector, the magic, the format
    // version and the icons sector. A rejected header leaves this one as it was.
    void SetData(const uint8_t* data, size_t size)
    {
        PRECONDITION(size > BaseHeaderSize);
        SkivelHeader candidate = *this;
        std::memcpy(static_cast<void*>(&candidate), data, BaseHeaderSize);
        candidate.iconsNames.SetRaw(data + BaseHeaderSize, size - BaseHeaderSize);
        candidate.Check();
        *this = candidate;
    }

    bool HasMagic() const { return std::memcmp(magic, Magic, sizeof Magic) == 0; }
    uint32_t HeaderVersion() const { return headerVersion; }
    bool IconsSectorInRange() const { return FirstIconsSector <= iconsSector && iconsSector <= LastIconsSector; }
    // The module-wide index of the pack's first icon; the pack's icon k has this plus k.
    // Meaningful when IconsSectorInRange().
    uint32_t FirstIconIndex() const { return (iconsSector - FirstIconsSector) * IconsPerSector; }

    // Sector counts and the file size in 64 bits, so that no count of the header overflows.
    uint64_t IconsSectorCount() const { return (uint64_t{iconsCount} + IconsPerSector - 1) / IconsPerSector; }
    uint64_t ScreensSectorCount() const { return uint64_t{SectorsPerScreen} * screensCount; }
    uint64_t TotalSize() const { return (1 + IconsSectorCount() + ScreensSectorCount()) * SectorSize; }

private:
    void Check() const
    {
        PRECONDITION(HasMagic());
        PRECONDITION(HeaderVersion() == CurrentVersion, PackVersionText(HeaderVersion()) + "/" + PackVersionText(CurrentVersion));
        PRECONDITION(IconsSectorInRange(), "icons sector " + std::to_string(iconsSector) + " is outside " +
                                               std::to_string(FirstIconsSector) + ".." + std::to_string(LastIconsSector));
    }
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a pack header is read by a byte copy of little-endian fields");

using OledPackHeader = SkivelHeader<256, 4096, 2, 384>;
static_assert(sizeof(OledPackHeader) == 4096, "the header object is one sector");
static_assert(std::is_standard_layout_v<OledPackHeader> && std::is_trivially_copyable_v<OledPackHeader>,
              "the header object is its own byte image");
static_assert(offsetof(OledPackHeader, magic) == 0);
static_assert(offsetof(OledPackHeader, headerVersion) == 4);
static_assert(offsetof(OledPackHeader, dataVersion) == 8);
static_assert(offsetof(OledPackHeader, iconsSector) == 12);
static_assert(offsetof(OledPackHeader, iconsCount) == 16);
static_assert(offsetof(OledPackHeader, screensCount) == 20);
static_assert(offsetof(OledPackHeader, reserved) == 24);
static_assert(offsetof(OledPackHeader, iconsNames) == OledPackHeader::BaseHeaderSize);
static_assert(OledPackHeader::NamesCapacity == 3552 && OledPackHeader::IconsPerSector == 10);

} // namespace Oru::ResourcesLibrary
