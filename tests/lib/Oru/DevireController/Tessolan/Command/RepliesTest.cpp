// Acknowledgements, data replies and notifications as the host tells them apart.
#include "Oru/DevireController/Tessolan/Command/Replies.h"

#include "support/HexBytes.h"

#include <gtest/gtest.h>

using namespace Oru::DevireController::Tessolan;
using namespace Oru::DevireController::Tessolan::Command;
using Oru::Testing::HexBytes;
using Oru::Testing::ToHex;

TEST(RepliesTest, AcknowledgementBytes)
{
    const AcknowledgementPacket ack(6, 3);
    EXPECT_EQ("06 03 02 AA 55", ToHex(std::vector<uint8_t>(ack.GetBytes(), ack.GetBytes() + ack.GetSize())));
}

// Command and sub-command are matched first, and a mismatch or fewer than three bytes is
// Unrelated. Then the length byte decides: 2 means an acknowledgement, which fails unless AA 55
// follows, and another length means data.
TEST(RepliesTest, ClassifyReplyToARequest)
{
    // Padding to 64 bytes must not matter, because the length byte and not the report's size marks
    // an acknowledgement.
    std::vector<uint8_t> padded = HexBytes("00 00 02 AA 55");
    padded.resize(64);
    const struct
    {
        std::vector<uint8_t> report;
        ReplyKind kind;
    } cases[] = {
        {HexBytes("00 00 02 AA 55"), ReplyKind::Acknowledgement},
        {padded, ReplyKind::Acknowledgement},
        {HexBytes("00 00 02 AA 00"), ReplyKind::FailedAcknowledgement},
        {HexBytes("00 00 02 AA 54"), ReplyKind::FailedAcknowledgement},
        {HexBytes("00 00 02 AA"), ReplyKind::FailedAcknowledgement},
        {HexBytes("00 00 02"), ReplyKind::FailedAcknowledgement},
        {HexBytes("00 00 03 AA 55 00"), ReplyKind::Data},
        {HexBytes("00 00 00"), ReplyKind::Data},
        {HexBytes("00 01 02 AA 55"), ReplyKind::Unrelated},
        {HexBytes("04 00 02 AA 55"), ReplyKind::Unrelated},
        {HexBytes("00 00"), ReplyKind::Unrelated},
        {{}, ReplyKind::Unrelated},
    };
    // An empty report is passed as a null pointer, so this case also covers null with size 0.
    for (const auto& c : cases)
        EXPECT_EQ(c.kind, ClassifyReply(0, 0, c.report.empty() ? nullptr : c.report.data(), c.report.size()))
            << ToHex(c.report);
}

TEST(RepliesTest, NotificationIsExactly64BytesOf0x81WithLength61)
{
    std::vector<uint8_t> notification(64, 0);
    notification[0] = 0x81;
    notification[1] = 3;
    notification[2] = 61;
    EXPECT_TRUE(IsNotification(notification.data(), notification.size()));

    // Works on a copy with a single byte changed, so each result depends on that byte alone.
    auto changed = [&](std::size_t index, uint8_t value) {
        std::vector<uint8_t> report = notification;
        report[index] = value;
        return IsNotification(report.data(), report.size());
    };
    EXPECT_FALSE(changed(2, 60));
    EXPECT_FALSE(changed(0, 0x80));
    // Byte 1 plays no part in recognising a notification.
    EXPECT_TRUE(changed(1, 0));
    // The size has to match exactly: 63 bytes are refused, and so are 65, although their first 64
    // are a valid notification.
    EXPECT_FALSE(IsNotification(notification.data(), 63));
    std::vector<uint8_t> longer = notification;
    longer.push_back(0);
    EXPECT_FALSE(IsNotification(longer.data(), longer.size()));
    // The size alone would pass here, so the pointer must be checked before a byte is read.
    EXPECT_FALSE(IsNotification(nullptr, 64));
}
