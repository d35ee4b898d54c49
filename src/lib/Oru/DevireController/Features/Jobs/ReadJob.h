// The flash job that reads bytes from a sector and offset on, up to 60 bytes per packet.
#pragma once

#include "Oru/DevireController/Features/Jobs/BaseJob.h"

#include <memory>

namespace Oru::DevireController::Features {

class ReadJob : public BaseJob
{
    Q_OBJECT

public:
    // The most bytes one read request asks for.
    static constexpr int MaximumCapacity = 60;

    // The bytes read are appended to `data`, which the job shares: its
    // earlier contents stay, and when its capacity is below `size` exactly
    // `size` bytes are reserved. No block is 2 bytes long: a 2-byte read reply
    // cannot be told from an acknowledgement, so such a tail is split
    // differently (62 bytes as 59 + 3, 2 bytes as 1 + 1). Nothing is sent for
    // a size of 0 or less; an empty `data` throws PreCondition.
    ReadJob(ICommandProtocolFactory& factory, std::shared_ptr<std::vector<uint8_t>> data, int size, uint16_t sector,
            uint16_t offset, ILogger* logger);

    const char* TypeName() const override;

    // Appends one request of `count` bytes; more than 60 throws PreCondition.
    void ReadBlock(uint16_t sector, uint16_t offset, uint8_t count);

protected:
    // A reply whose data length is below the count asked for fails the job;
    // its bytes are not appended.
    bool HandlePacketAck(const Tessolan::Packet& packet, const std::vector<uint8_t>& reply) override;

private:
    std::shared_ptr<std::vector<uint8_t>> _data;
};

} // namespace Oru::DevireController::Features
