// Reading status notifications.
#include "Oru/DevireController/Tessolan/ModuleStateTessolan.h"

#include "Oru/DevireController/Features/KeyState.h"
#include "Oru/DevireController/Tessolan/Command/Packet.h"
#include "Oru/DevireController/Tessolan/Command/Replies.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/StreamFlagsGuard.h"

#include <cstring>
#include <type_traits>

namespace Oru::DevireController::Tessolan {

// Reads a status report by copying it whole onto a struct of the same size, 4 + 32 + 3 + 2 + 23 =
// 64 bytes, and decodes or logs its fields. TryRead is the way in; the getters interpret single
// bytes of the copy, and Log picks the fields to print by module type.
static_assert(sizeof(ModuleStateTessolan) == Protocol::ReportSize && std::is_trivially_copyable_v<ModuleStateTessolan>);

bool ModuleStateTessolan::TryRead(const void* report, std::size_t size, ModuleStateTessolan& state)
{
    if (!Command::IsNotification(report, size))
        return false;
    std::memcpy(&state, report, sizeof(ModuleStateTessolan));
    return true;
}

ModuleType ModuleStateTessolan::GetType() const
{
    // The report carries the type in one byte, the information record in two; both convert to the
    // same enumeration, so they can be compared.
    return static_cast<ModuleType>(type);
}

ModulePosition ModuleStateTessolan::GetPosition() const
{
    return static_cast<ModulePosition>(position);
}

uint8_t ModuleStateTessolan::GetKeyState(std::size_t slot) const
{
    // Slot 32 would already lie past the keys, where the lever byte follows.
    PRECONDITION(slot < KeySlots);
    return keys[slot];
}

uint16_t ModuleStateTessolan::GetTicket() const
{
    // The low byte comes first: 34 12 reads as 0x1234.
    return LittleEndian::Read16(ticket);
}

unsigned ModuleStateTessolan::GetKeyCount() const
{
    unsigned count = 0;
    for (const uint8_t key : keys)
        count += key != 0 ? 1 : 0;
    return count;
}

std::ostream& ModuleStateTessolan::LogTicket(std::ostream& os) const
{
    os << "0x";
    // The guard lives until the ticket has been written: ticket 5 prints as 0x05, ticket 0x1234 in
    // full.
    Oru::Wy::Core::StreamFlagsGuard guard(os, std::ios_base::hex | std::ios_base::uppercase | std::ios_base::right, 2,
                                          '0');
    return os << GetTicket();
}

std::ostream& ModuleStateTessolan::Log(std::ostream& os) const
{
    os << "TICKET ";
    LogTicket(os) << ' ';
    switch (static_cast<ModuleType>(type)) {
    case ModuleType::C_TBar:
        // Without the cast the byte would print as a character.
        return os << "Lever " << static_cast<unsigned int>(lever);
    case ModuleType::D_Jog:
        return os << "Dial " << static_cast<int>(GetDial()) << " brake " << (IsBrakeOn() ? "on " : "off");
    default:
        for (const uint8_t key : keys)
            os << (key == 0 ? ' ' : Features::KeyStateHelper::ToLetter(static_cast<Features::KeyState>(key)));
        return os;
    }
}

} // namespace Oru::DevireController::Tessolan
