// The general report.
#include "Oru/DevireController/Tessolan/Command/Packet.h"

#include <algorithm>

namespace Oru::DevireController::Tessolan {

// Reports are copied to and from these structs as raw bytes, so padding or an added field must
// stop the build: 3 + 61 = 64.
static_assert(std::is_standard_layout_v<Packet> && sizeof(Packet) == Protocol::ReportSize);
static_assert(std::is_standard_layout_v<PacketWithoutData> && sizeof(PacketWithoutData) == Protocol::Header);

uint8_t Packet::CheckedLength(uint32_t len)
{
    // Checked before the cast, since 256 would narrow to 0 and pass as an empty report.
    PRECONDITION(len <= Capacity);
    return static_cast<uint8_t>(len);
}

Packet::Packet(uint8_t command, uint8_t subCommand, uint32_t length)
    : cmd(command), sub(subCommand), len(CheckedLength(length)), data{}
{
}

Packet Packet::FromReport(const void* report, std::size_t size)
{
    Packet packet(0, 0, 0);
    if (report != nullptr)
        std::memcpy(static_cast<void*>(&packet), report, std::min(size, sizeof(Packet)));
    return packet;
}

} // namespace Oru::DevireController::Tessolan
