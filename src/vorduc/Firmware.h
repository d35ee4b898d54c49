// The known module firmware images: entry i is the application CRC of version 0x100 + i.
#pragma once

#include <cstdint>

namespace Oru::DevireController::Vorduc {

class Firmware
{
public:
    static uint16_t GetCount();
    // 0x100 + i for the first entry from 1 on that holds the CRC; 0 when none
    // does. An entry of 0 (no known image) is never matched.
    static uint16_t GetVersion(uint16_t crc);
    // 0 for a version outside 0x100 to 0x10F.
    static uint16_t GetCrc(uint16_t version);
};

} // namespace Oru::DevireController::Vorduc
