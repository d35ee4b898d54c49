// The 22-byte module information record of the information reply.
#pragma once

#include "Oru/DevireController/ModulePosition.h"
#include "Oru/DevireController/ModuleType.h"
#include "Oru/Wy/Core/Version.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Oru::DevireController::Tessolan {

// Kept byte for byte as the module sends it after [04][00][16].
struct ModuleInfoTessolan
{
    static constexpr std::size_t SerialSize = 11;
    static constexpr std::size_t HardwareVersionSize = 5;

    uint8_t type[2];
    uint8_t position;
    // NUL-padded; all characters may be used.
    char serial[SerialSize];
    char hardwareVersion[HardwareVersionSize];
    // Third, second and first part.
    uint8_t softwareVersion[3];

    // The record of an information reply: at least 25 bytes, [04][00][16].
    // False leaves `info` untouched.
    static bool TryRead(const void* reply, std::size_t size, ModuleInfoTessolan& info);

    ModuleType GetType() const;
    ModulePosition GetPosition() const;
    // The characters up to the first NUL.
    std::string GetSerial() const;
    std::string GetHardwareVersion() const;
    // first.second.third.0
    Oru::Wy::Core::Version GetSoftwareVersion() const;
};

} // namespace Oru::DevireController::Tessolan
