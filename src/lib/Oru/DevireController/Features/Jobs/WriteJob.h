// The flash job that writes bytes from a sector and offset on, 57 bytes per packet.
#pragma once

#include "Oru/DevireController/Features/Jobs/BaseJob.h"

namespace Oru::DevireController::Features {

class WriteJob : public BaseJob
{
    Q_OBJECT

public:
    // The most data bytes one write packet carries.
    static constexpr int MaximumCapacity = 57;

    // Copies the `size` bytes into packets at once; `data` may be released on
    // return. Only the offset advances, 16-bit and wrapping, so a write that
    // goes past a sector's end relies on the module's linear addressing.
    // Nothing is sent for a size of 0 or less; a null `data` with a positive
    // size throws PreCondition.
    WriteJob(ICommandProtocolFactory& factory, const void* data, int size, uint16_t sector, uint16_t offset,
             ILogger* logger);

    const char* TypeName() const override;

    // Appends one packet of 1 to 57 bytes; anything else throws PreCondition.
    void WriteBlock(const void* data, int size, uint16_t sector, uint16_t offset);

protected:
    // The reply is not examined: the transaction only passes acknowledgements and data replies on.
    bool HandlePacketAck(const Tessolan::Packet& packet, const std::vector<uint8_t>& reply) override;
};

} // namespace Oru::DevireController::Features
