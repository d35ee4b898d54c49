// What modules send back: acknowledgements, data replies and status notifications.
#pragma once

#include "Oru/DevireController/Tessolan/Command/Packet.h"

#include <cstddef>
#include <cstdint>

namespace Oru::DevireController::Tessolan::Command {

// [cmd][sub][02][AA][55]: the request's command and sub-command, then the two acknowledgement bytes.
struct AcknowledgementPacket : PacketWith<2, uint8_t>
{
    static constexpr uint8_t First = 0xAA;
    static constexpr uint8_t Second = 0x55;

    AcknowledgementPacket(uint8_t command, uint8_t subCommand);
};

enum class ReplyKind
{
    // Not an answer to the request (a notification, or another command's reply).
    Unrelated,
    // Data length 2 with AA 55.
    Acknowledgement,
    // Data length 2 without AA 55 (a report of only 3 bytes included).
    FailedAcknowledgement,
    // Any other data length: information, CRC or read reply.
    Data,
};

// How a report of `size` bytes answers a request of `command` and `subCommand`.
ReplyKind ClassifyReply(uint8_t command, uint8_t subCommand, const void* report, std::size_t size);

// A status notification is exactly 64 bytes, command 0x81, data length 61.
bool IsNotification(const void* report, std::size_t size);

} // namespace Oru::DevireController::Tessolan::Command
