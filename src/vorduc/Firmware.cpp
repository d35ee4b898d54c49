// The table of known firmware CRCs.
#include "vorduc/Firmware.h"

namespace Oru::DevireController::Vorduc {

namespace {

constexpr uint16_t firstVersion = 0x100;

// TODO: the CRCs of the released images, once the product's firmware files are known.
constexpr uint16_t crcs[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

} // namespace

uint16_t Firmware::GetCount()
{
    return sizeof crcs / sizeof crcs[0];
}

uint16_t Firmware::GetVersion(uint16_t crc)
{
    for (uint16_t i = 1; i < GetCount(); ++i) {
        if (crcs[i] != 0 && crcs[i] == crc)
            return static_cast<uint16_t>(firstVersion + i);
    }
    return 0;
}

uint16_t Firmware::GetCrc(uint16_t version)
{
    const auto index = static_cast<uint16_t>(version - firstVersion);
    return index < GetCount() ? crcs[index] : 0;
}

} // namespace Oru::DevireController::Vorduc
