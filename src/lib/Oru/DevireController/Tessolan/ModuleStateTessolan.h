// The 64-byte status notification laid out as a record: key, lever, dial and brake state and the ticket.
#pragma once

#include "Oru/DevireController/ModulePosition.h"
#include "Oru/DevireController/ModuleType.h"

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace Oru::DevireController::Tessolan {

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

    // The number of key slots whose state is not 0.
    unsigned GetKeyCount() const;
    // "0x" and the ticket in upper-case hexadecimal, at least two digits;
    // the stream's format is restored afterwards.
    std::ostream& LogTicket(std::ostream& os) const;
    // "TICKET ", the ticket and a blank, then by type: the lever position,
    // the dial movement and brake, or one letter per key slot (a blank for 0).
    std::ostream& Log(std::ostream& os) const;
};

} // namespace Oru::DevireController::Tessolan
