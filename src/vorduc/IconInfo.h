// The 12-byte picture record (also the record of the flash icon directory) and the built-in sets.
#pragma once

#include <cstdint>
#include <ostream>

struct IconInfo
{
    uint16_t width;
    uint16_t height;
    uint8_t bits;
    // The IconType of an icon, the number of a screen.
    uint8_t type;
    // CRC-16/ARC of the icon's 384 bytes, or of a screen's first 4096 bytes.
    uint16_t crc;
    // Modification time of the picture's source file, seconds since 1970 UTC.
    uint32_t time;
};

static_assert(sizeof(IconInfo) == 12, "the flash icon directory holds 12-byte records");

// "0x<crc> <local time> <width>x<height> <bits> <name>", without a line end.
std::ostream& operator<<(std::ostream& os, const IconInfo& info);

// The built-in icons and screens, generated into icons_c and screens_c; the
// index is not checked (icons 0 to 216, screens 0 to 3).
const uint8_t* GetIconData(int32_t index);
const IconInfo& GetIconInfo(int32_t index);
int32_t GetIconCount();
const uint8_t* GetScreenData(int32_t index);
const IconInfo& GetScreenInfo(int32_t index);
int32_t GetScreenCount();
