// A module's identity record: the payload of its Info answer, stored as received.
#pragma once

#include "vorduc/ModulePosition.h"
#include "vorduc/ModuleType.h"

#include <cstdint>
#include <string>

namespace Oru::DevireController::Vorduc {

struct ModuleInfo
{
    // Little-endian; only the low byte is a ModuleType (0xFF unidentified).
    uint16_t type;
    ModulePosition position;
    // Neither text is terminated.
    char serialNumber[11];
    char hardwareVersion[5];
    // Patch, minor, major.
    uint8_t softwareVersion[3];

    ModuleType GetType() const { return static_cast<ModuleType>(type & 0xFF); }

    // Type from the first six characters of the text ("0x" and four hexadecimal
    // digits), position from the letters at the offset; the record is unchanged on failure.
    bool TryParse(const std::string& text, int offset);
    // For example "C_TBar-TopLeft".
    std::string GetName() const;
    // "major.minor.patch".
    std::string GetVersion() const;
};

static_assert(sizeof(ModuleInfo) == 22, "the Info answer carries 22 bytes");

} // namespace Oru::DevireController::Vorduc
