// The 64-byte status notification laid out as a record: key, lever, dial and brake state and the ticket.
#pragma once

#include "Oru/DevireController/ModulePosition.h"
#include "Oru/DevireController/ModuleType.h"

#include <cstddef>
#include <cstdint>

namespace Oru::DevireController::Tessolan {

// TODO: the key count and the state texts of notifications join this record.
struct ModuleStateTessolan
{
    static constexpr std::size_t KeySlots = 32;

    uint8_t cmd;
    uint8_t type;
    uint8_t len;
    uint8_t position;
    // One key state per key slot in key order; 0 where the module has no key.
    uint8_t keys[KeySlots];
    uint8_t lever;
    // Signed steps since the previous notification.
    uint8_t dial;
    // Bit 0: brake on; the other bits mean nothing.
    uint8_t brake;
    uint8_t ticket[2];
    uint8_t unused[23];

    // A notification report copied into `state`; false (and `state` untouched) for anything else.
    static bool TryRead(const void* report, std::size_t size, ModuleStateTessolan& state);

    ModuleType GetType() const;
    ModulePosition GetPosition() const;
    // PreCondition for a slot from KeySlots up.
    uint8_t GetKeyState(std::size_t slot) const;
    uint8_t GetLever() const { return lever; }
    int8_t GetDial() const { return static_cast<int8_t>(dial); }
    bool IsBrakeOn() const { return (brake & 1) != 0; }
    // The notification's sequence number.
    uint16_t GetTicket() const;
};

} // namespace Oru::DevireController::Tessolan
