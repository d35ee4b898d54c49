// Reading status notifications.
#include "Oru/DevireController/Tessolan/ModuleStateTessolan.h"

#include "Oru/DevireController/Tessolan/Command/Packet.h"
#include "Oru/DevireController/Tessolan/Command/Replies.h"
#include "Oru/Wy/Core/Exception.h"

#include <cstring>
#include <type_traits>

namespace Oru::DevireController::Tessolan {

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
    return static_cast<ModuleType>(type);
}

ModulePosition ModuleStateTessolan::GetPosition() const
{
    return static_cast<ModulePosition>(position);
}

uint8_t ModuleStateTessolan::GetKeyState(std::size_t slot) const
{
    PRECONDITION(slot < KeySlots);
    return keys[slot];
}

uint16_t ModuleStateTessolan::GetTicket() const
{
    return LittleEndian::Read16(ticket);
}

} // namespace Oru::DevireController::Tessolan
