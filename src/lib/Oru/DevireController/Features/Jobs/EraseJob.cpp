// The erase job: one packet per sector and its progress.
#include "Oru/DevireController/Features/Jobs/EraseJob.h"

#include "Oru/DevireController/Tessolan/Command/Packets.h"

namespace Oru::DevireController::Features {

namespace {
// Multiplied by the sector count for the job's timeout: 8 sectors give each packet 800 ms.
constexpr int TimeoutPerSectorMs = 100;
} // namespace

EraseJob::EraseJob(ICommandProtocolFactory& factory, uint16_t sector, uint8_t count, ILogger* logger)
    : BaseJob(factory, TimeoutPerSectorMs * count, logger)
{
    for (int i = 0; i < count; ++i) {
        // The sum is an int and the cast wraps it: sector 65535 with a count of 2 erases 65535 and
        // then 0.
        const Tessolan::Command::EraseFlashPacket packet(static_cast<uint16_t>(sector + i));
        AppendPacket(packet.GetBytes(), packet.GetSize());
    }
}

const char* EraseJob::TypeName() const
{
    return "EraseJob";
}

bool EraseJob::HandlePacketAck(const Tessolan::Packet& packet, const std::vector<uint8_t>& /*reply*/)
{
    // The sector is read back from the packet that was sent, since the reply is ignored; sector 2
    // is reported as 0x00020000.
    NotifyProgress(Tessolan::LittleEndian::Read16(packet.data), 0);
    return true;
}

} // namespace Oru::DevireController::Features
