// The flash job that asks for one sector's CRC-16.
#pragma once

#include "Oru/DevireController/Features/Jobs/BaseJob.h"

#include <functional>

namespace Oru::DevireController::Features {

// The module computes the CRC over the whole 4096-byte sector; to compare it
// with data that do not fill the sector, pad them with 0xFF
// (Oru::Wy::Core::Crc16::GetValues with chunk 4096 and pad 0xFF).
class CrcJob : public BaseJob
{
    Q_OBJECT

public:
    // `callback` receives the CRC before the job's progress; an empty one is
    // never called.
    CrcJob(ICommandProtocolFactory& factory, uint16_t sector, std::function<void(uint16_t)> callback,
           ILogger* logger);

    const char* TypeName() const override;

protected:
    // A reply that carries no CRC (an acknowledgement, or a data length below
    // sector and CRC) is logged and fails the job; the callback is not called.
    bool HandlePacketAck(const Tessolan::Packet& packet, const std::vector<uint8_t>& reply) override;

private:
    std::function<void(uint16_t)> _callback;
};

} // namespace Oru::DevireController::Features
