// The CRC job: its request and the CRC taken from the reply.
#include "Oru/DevireController/Features/Jobs/CrcJob.h"

#include "Oru/DevireController/Tessolan/Command/Commands.h"
#include "Oru/DevireController/Tessolan/Command/Packets.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <utility>

namespace Oru::DevireController::Features {

namespace Command = Tessolan::Command;

namespace {

// The reply: [05][02][length][sector u16][CRC u16].
constexpr std::size_t CrcAt = 5;
// Seven bytes, so the CRC occupies indexes 5 and 6; reading it from a shorter reply would run past
// the end.
constexpr std::size_t CrcReplySize = CrcAt + 2;
// Two bytes of sector and two of CRC, the least that the reply's length byte must announce.
constexpr uint8_t CrcDataLength = 4;

} // namespace

CrcJob::CrcJob(ICommandProtocolFactory& factory, uint16_t sector, std::function<void(uint16_t)> callback,
               ILogger* logger)
    : BaseJob(factory, 0, logger), _callback(std::move(callback))
{
    const Command::CrcFlashPacket packet(sector);
    AppendPacket(packet.GetBytes(), packet.GetSize());
}

const char* CrcJob::TypeName() const
{
    return "CrcJob";
}

bool CrcJob::HandlePacketAck(const Tessolan::Packet& packet, const std::vector<uint8_t>& reply)
{
    // The header alone: a reply must hold more than that.
    using Packet = Tessolan::PacketWithoutData;
    const std::size_t size = reply.size();
    // Ensures that reply[2], the length byte read below, exists.
    POSTCONDITION(size > sizeof(Packet));
    POSTCONDITION(packet.IsCommand(Command::Flash::CrcId));

    const uint16_t sector = Tessolan::LittleEndian::Read16(packet.data);
    // Both tests are needed. A five-byte acknowledgement fails the first, 5 being below 7; a long
    // report whose length byte says 2 fails the second, as the bytes behind its data are not a
    // CRC.
    if (size < CrcReplySize || reply[2] < CrcDataLength) {
        ORU_LOG_ERROR(_logger, TypeName() << " no CRC in the reply for sector " << sector);
        return false;
    }
    if (_callback)
        _callback(Tessolan::LittleEndian::Read16(reply.data() + CrcAt));
    // The sector comes from the request, and a whole-sector command has no offset: sector 3 is
    // reported as 0x00030000.
    NotifyProgress(sector, 0);
    return true;
}

} // namespace Oru::DevireController::Features
