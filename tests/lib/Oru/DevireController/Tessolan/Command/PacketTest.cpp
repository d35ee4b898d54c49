// The general report and the typed report layouts.
#include "Oru/DevireController/Tessolan/Command/Packet.h"

#include "support/HexBytes.h"

#include <gtest/gtest.h>

using namespace Oru::DevireController::Tessolan;
using Oru::Testing::HexBytes;
using Oru::Testing::ToHex;
namespace Exception = Oru::Wy::Core::Exception;

using Oru::Testing::BytesOf;

// A full packet is 64 bytes: the three header bytes (command, sub-command, data length) plus 61
// data bytes. GetDataSize leaves the header out, GetSize counts it.
TEST(PacketTest, HoldsAtMostSixtyOneDataBytes)
{
    const Packet full(5, 0, 61);
    EXPECT_EQ(61u, full.GetDataSize());
    EXPECT_EQ(64u, full.GetSize());
    EXPECT_EQ(5, full.GetCommand());
    EXPECT_EQ(std::vector<uint8_t>(61, 0), std::vector<uint8_t>(full.data, full.data + 61));
    // 62 is the first length over the limit. 0xFFFFFFFF would wrap to 2 if the header size were
    // added in 32 bits before comparing, so the check has to hold for the length itself.
    for (const uint32_t length : {62u, 256u, 0xFFFFFFFFu}) {
        try {
            Packet packet(5, 0, length);
            ADD_FAILURE() << length;
        } catch (const Exception::PreCondition& e) {
            EXPECT_STREQ("PreCondition len <= Capacity", e.what());
        }
    }
}

TEST(PacketTest, FromReportCopiesAtMostAReport)
{
    const std::vector<uint8_t> report = HexBytes("06 03 02 14 00");
    const Packet packet = Packet::FromReport(report.data(), report.size());
    EXPECT_EQ("06 03 02 14 00", ToHex(BytesOf(packet)));
    // Data starts at report byte 3, so data[2] lies just past the five bytes given and must read
    // as zero, not as leftover memory.
    EXPECT_EQ(0, packet.data[2]);

    std::vector<uint8_t> longer(100, 0x11);
    // Byte 2 is the data length. It has to say 61 for the packet to count 64 bytes; the filler
    // 0x11 would claim only 17 data bytes.
    longer[2] = 61;
    EXPECT_EQ(std::vector<uint8_t>(longer.begin(), longer.begin() + 64),
              BytesOf(Packet::FromReport(longer.data(), longer.size())));
    // A null report yields an empty packet of just the header, even though the size passed with it
    // is 10.
    EXPECT_EQ(3u, Packet::FromReport(nullptr, 10).GetSize());
}

TEST(PacketTest, PacketWithoutDataIsAHeader)
{
    const PacketWithoutData packet(8, 1);
    EXPECT_EQ("08 01 00", ToHex(BytesOf(packet)));
}

// Multi-byte values travel little-endian whatever the host's byte order.
TEST(PacketTest, PacketWithWritesIntegersLittleEndian)
{
    PacketWith<3, uint16_t> packet(1, 5, 3);
    const uint16_t values[] = {0x1234, 0x00FF, 0xABCD};
    packet.SetData(values, 3);
    EXPECT_EQ("01 05 06 34 12 FF 00 CD AB", ToHex(BytesOf(packet)));

    PacketWith<2, uint32_t> wide(0, 0, 1);
    const uint32_t value = 0x01020304;
    wide.SetData(&value, 1);
    EXPECT_EQ("00 00 04 04 03 02 01", ToHex(BytesOf(wide)));
}

// SetData copies values but never changes the data length set when the packet was made.
TEST(PacketTest, PacketWithSetDataKeepsTheDataLength)
{
    // The last argument counts values, not bytes: one uint16_t gives a data length of 2. Three
    // values still fit the capacity of 4, so SetData accepts them, but only the first is within
    // the bytes sent.
    PacketWith<4, uint16_t> packet(1, 5, 1);
    const uint16_t values[] = {1, 2, 3};
    packet.SetData(values, 3);
    EXPECT_EQ(2u, packet.GetDataSize());
    EXPECT_EQ("01 05 02 01 00", ToHex(BytesOf(packet)));
}

TEST(PacketTest, PacketWithRefusesMoreThanItsCapacity)
{
    PacketWith<2, uint16_t> packet(1, 5, 2);
    const uint16_t values[] = {1, 2, 3};
    const struct
    {
        const uint16_t* values;
        std::size_t count;
        const char* message;
    } cases[] = {
        {nullptr, 1, "PreCondition values"},
        {values, 3, "PreCondition count <= capacity"},
        {values, static_cast<std::size_t>(-1), "PreCondition count <= capacity"},
    };
    for (const auto& c : cases) {
        try {
            packet.SetData(c.values, c.count);
            ADD_FAILURE() << c.message;
        } catch (const Exception::PreCondition& e) {
            EXPECT_STREQ(c.message, e.what());
        }
    }
    // All refused calls used this one packet, so the zeros show that the checks come before any
    // copying. The length 4 is still the one from construction.
    EXPECT_EQ("01 05 04 00 00 00 00", ToHex(BytesOf(packet)));
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_THROW((PacketWith<2, uint16_t>(1, 5, 3)), Exception::PreCondition);
    EXPECT_THROW((PacketWith<2, uint16_t>(1, 5, -1)), Exception::PreCondition);
}
