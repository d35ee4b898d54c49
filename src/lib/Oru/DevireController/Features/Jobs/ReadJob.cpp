// The read job: its requests, the check of each reply and the bytes it appends.
#include "Oru/DevireController/Features/Jobs/ReadJob.h"

#include "Oru/DevireController/Tessolan/Command/Commands.h"
#include "Oru/DevireController/Tessolan/Command/Packets.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <algorithm>
#include <utility>

namespace Oru::DevireController::Features {

namespace Command = Tessolan::Command;

static_assert(ReadJob::MaximumCapacity == Command::ReadFlashPacket::MaximumCapacity);

namespace {

// The request's data: [sector][offset][count].
constexpr std::size_t CountAt = 4;

// The next block of a read with `remaining` bytes left: a 2-byte block is
// never made, since its reply would read as an acknowledgement.
int NextBlock(int remaining)
{
    if (remaining == 2)
        return 1;
    if (remaining == ReadJob::MaximumCapacity + 2)
        return ReadJob::MaximumCapacity - 1;
    return std::min(remaining, ReadJob::MaximumCapacity);
}

} // namespace

ReadJob::ReadJob(ICommandProtocolFactory& factory, std::shared_ptr<std::vector<uint8_t>> data, int size,
                 uint16_t sector, uint16_t offset, ILogger* logger)
    : BaseJob(factory, 0, logger), _data(std::move(data))
{
    PRECONDITION(_data);
    if (size > 0 && _data->capacity() < static_cast<std::size_t>(size))
        _data->reserve(static_cast<std::size_t>(size));
    for (int k = 0; k < size;) {
        const int count = NextBlock(size - k);
        ReadBlock(sector, static_cast<uint16_t>(offset + k), static_cast<uint8_t>(count));
        k += count;
    }
}

const char* ReadJob::TypeName() const
{
    return "ReadJob";
}

void ReadJob::ReadBlock(uint16_t sector, uint16_t offset, uint8_t count)
{
    PRECONDITION(count <= MaximumCapacity);
    const Command::ReadFlashPacket packet(count, sector, offset);
    AppendPacket(packet.GetBytes(), packet.GetSize());
}

bool ReadJob::HandlePacketAck(const Tessolan::Packet& packet, const std::vector<uint8_t>& reply)
{
    // The header alone: the least that any reply holds.
    using Packet = Tessolan::PacketWithoutData;
    const std::size_t size = reply.size();
    PRECONDITION(size >= sizeof(Packet));
    PRECONDITION(packet.IsCommand(Command::Flash::ReadId));

    const uint16_t sector = Tessolan::LittleEndian::Read16(packet.data);
    const uint16_t offset = Tessolan::LittleEndian::Read16(packet.data + 2);
    const std::size_t asked = packet.data[CountAt];
    // Only the data length's worth of bytes was read; the rest of a module's
    // report is padding and must never pass for flash contents.
    const std::size_t carried = std::min<std::size_t>(reply[2], size - Tessolan::Protocol::Header);
    if (carried < asked) {
        ORU_LOG_ERROR(_logger, TypeName() << " short reply at " << sector << ':' << offset << ": " << carried
                                          << " of " << asked << " bytes");
        return false;
    }
    const auto first = reply.begin() + static_cast<std::ptrdiff_t>(Tessolan::Protocol::Header);
    _data->insert(_data->end(), first, first + static_cast<std::ptrdiff_t>(asked));
    NotifyProgress(sector, offset);
    return true;
}

} // namespace Oru::DevireController::Features
