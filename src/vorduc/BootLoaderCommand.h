// The commands of the modules' USB boot loader.
#pragma once

#include <cstdint>

namespace Oru::DevireController::Vorduc {

enum class BootLoaderCommand : uint8_t
{
    READ_BOOT_INFO = 1,
    ERASE_FLASH = 2,
    PROGRAM_FLASH = 3,
    READ_CRC = 4,
    JMP_TO_APP = 5,
};

} // namespace Oru::DevireController::Vorduc
