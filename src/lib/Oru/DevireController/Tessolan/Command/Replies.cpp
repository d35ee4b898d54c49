// Recognising module replies.
#include "Oru/DevireController/Tessolan/Command/Replies.h"

#include "Oru/DevireController/Tessolan/Command/Commands.h"

namespace Oru::DevireController::Tessolan::Command {

// ClassifyReply reads the two acknowledgement bytes at indexes 3 and 4, which holds only without
// padding.
static_assert(sizeof(AcknowledgementPacket) == 5);

namespace {
// A full 64-byte report less its 3 header bytes.
constexpr uint8_t NotificationDataLength = 61;
} // namespace

AcknowledgementPacket::AcknowledgementPacket(uint8_t command, uint8_t subCommand)
    : PacketWith(command, subCommand, 2)
{
    data[0] = First;
    data[1] = Second;
}

ReplyKind ClassifyReply(uint8_t command, uint8_t subCommand, const void* report, std::size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(report);
    // The null and size tests come first, so the three header bytes exist when they are read.
    if (bytes == nullptr || size < Protocol::Header || bytes[0] != command || bytes[1] != subCommand)
        return ReplyKind::Unrelated;
    if (bytes[2] != 2)
        return ReplyKind::Data;
    // A report cut to 3 or 4 bytes fails the size test before the missing bytes are read, and
    // counts as a failed acknowledgement.
    if (size >= 5 && bytes[3] == AcknowledgementPacket::First && bytes[4] == AcknowledgementPacket::Second)
        return ReplyKind::Acknowledgement;
    return ReplyKind::FailedAcknowledgement;
}

bool IsNotification(const void* report, std::size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(report);
    // The exact size is tested before the bytes, so an empty report is rejected unread.
    return bytes != nullptr && size == Protocol::ReportSize && bytes[0] == CommandId::Notification &&
           bytes[2] == NotificationDataLength;
}

} // namespace Oru::DevireController::Tessolan::Command
