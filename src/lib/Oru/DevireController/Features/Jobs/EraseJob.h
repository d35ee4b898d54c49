// The flash job that erases whole sectors, one packet per sector.
#pragma once

#include "Oru/DevireController/Features/Jobs/BaseJob.h"

namespace Oru::DevireController::Features {

class EraseJob : public BaseJob
{
    Q_OBJECT

public:
    // Erases `count` sectors from `sector` on, the numbers wrapping at 65536.
    // Every packet waits 100 ms times `count` for its acknowledgement.
    // Nothing is sent for a count of 0.
    EraseJob(ICommandProtocolFactory& factory, uint16_t sector, uint8_t count, ILogger* logger);

    const char* TypeName() const override;

protected:
    bool HandlePacketAck(const Tessolan::Packet& packet, const std::vector<uint8_t>& reply) override;
};

} // namespace Oru::DevireController::Features
