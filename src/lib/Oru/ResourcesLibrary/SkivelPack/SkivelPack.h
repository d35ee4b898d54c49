// An OLED flash pack file loaded whole (at most the OLED flash's size) and cut into its icon and screen sectors.
#pragma once

#include "Oru/ResourcesLibrary/SkivelPack/SkivelHeader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Oru::ResourcesLibrary {

// Built empty, loaded once, then only read; not shared between threads while it loads.
class SkivelPack
{
public:
    using Sector = std::vector<uint8_t>;
    using Sectors = std::vector<Sector>;
    using ByteIterator = std::vector<uint8_t>::const_iterator;

    // Reads the pack file at `path`: its header sector, then as many icon sectors and screen
    // sectors as the header announces, which must be the whole file. Only a regular file is
    // read ("Icons file not found" else), and no more of it than the OLED flash holds. A file
    // that cannot be read, is shorter than a sector or larger than the flash, or fails a
    // check of the header or of the size leaves the pack as it was.
    void Load(const std::string& path);

    // Sets the header from the first sector of a pack's bytes.
    void SetHeader(std::vector<uint8_t>& rawData);
    // Takes `header` as it is, without the checks of a loaded header: for
    // packs built in memory.
    void ReplaceHeader(const OledPackHeader& header) { _header = header; }
    // Append the icon sectors (those after the header) and the screen sectors (the last
    // ones) of a pack's bytes, as counted by the header already set.
    void SetIcons(const std::vector<uint8_t>& rawData);
    void SetScreens(const std::vector<uint8_t>& rawData);
    // Appends one sector per SectorSize bytes from `first` to `last`; nothing when `last` is
    // not after `first`. The range must be a whole number of sectors.
    static void Set2DVector(Sectors& list, ByteIterator first, ByteIterator last);

    const OledPackHeader& Header() const { return _header; }
    const Sectors& IconSectors() const { return _iconSectors; }
    const Sectors& ScreenSectors() const { return _screenSectors; }

private:
    void LoadFrom(std::vector<uint8_t>& rawData);

    OledPackHeader _header;
    Sectors _iconSectors;
    Sectors _screenSectors;
};

} // namespace Oru::ResourcesLibrary
