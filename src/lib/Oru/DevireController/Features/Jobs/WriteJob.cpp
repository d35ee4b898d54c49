// The write job: its packets and their progress.
#include "Oru/DevireController/Features/Jobs/WriteJob.h"

#include "Oru/DevireController/Tessolan/Command/Packets.h"
#include "Oru/Wy/Core/Exception.h"

#include <algorithm>

namespace Oru::DevireController::Features {

// Stops the build if the two limits drift apart; otherwise the constructor could cut blocks that a
// packet cannot hold.
static_assert(WriteJob::MaximumCapacity == Tessolan::Command::WriteFlashPacket::MaximumCapacity);

WriteJob::WriteJob(ICommandProtocolFactory& factory, const void* data, int size, uint16_t sector, uint16_t offset,
                   ILogger* logger)
    : BaseJob(factory, 0, logger)
{
    // Null is accepted when there is nothing to send, because the loop below then never touches
    // the pointer.
    PRECONDITION(data || size <= 0);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // 120 bytes at offset 100 become blocks of 57, 57 and 6 bytes at offsets 100, 157 and 214, all
    // with the same sector number.
    for (int k = 0; k < size; k += MaximumCapacity)
        WriteBlock(bytes + k, std::min(size - k, MaximumCapacity), sector, static_cast<uint16_t>(offset + k));
}

const char* WriteJob::TypeName() const
{
    return "WriteJob";
}

void WriteJob::WriteBlock(const void* data, int size, uint16_t sector, uint16_t offset)
{
    // The checks come before the packet is built, so a rejected block appends nothing to the job.
    PRECONDITION(size <= MaximumCapacity);
    // A packet whose bytes were not set would carry 57 zero bytes into flash.
    PRECONDITION(size > 0);
    PRECONDITION(data);
    Tessolan::Command::WriteFlashPacket packet(sector, offset);
    packet.Set(data, size);
    AppendPacket(packet.GetBytes(), packet.GetSize());
}

bool WriteJob::HandlePacketAck(const Tessolan::Packet& packet, const std::vector<uint8_t>& /*reply*/)
{
    // The request's data starts with the sector and then the offset, both little-endian: sector 1,
    // offset 57 is reported as 0x00010039.
    NotifyProgress(Tessolan::LittleEndian::Read16(packet.data), Tessolan::LittleEndian::Read16(packet.data + 2));
    return true;
}

} // namespace Oru::DevireController::Features
