// The bytes of every request the host builds.
#include "Oru/DevireController/Tessolan/Command/Packets.h"

#include "support/HexBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace Oru::DevireController::Tessolan;
using namespace Oru::DevireController::Tessolan::Command;
using Oru::DevireController::Features::ColorRgb;
using Oru::Testing::HexBytes;
using Oru::Testing::ToHex;
namespace Exception = Oru::Wy::Core::Exception;

using Oru::Testing::BytesOf;
using Oru::Testing::RepeatPair;

// Each packet is compared with bytes written out by hand: command, sub-command, data length, then
// the data. The order of constructor arguments need not be the order on the wire:
// ReadFlashPacket(60, 12, 120) takes the count first but sends it last, as 0C 00 78 00 3C.
TEST(PacketsTest, EveryRequestHasItsBytes)
{
    const ColorRgb red{0xD2, 0, 0};
    const ColorRgb green{0, 0xD2, 0};
    const struct
    {
        const char* name;
        // The builders run in the loop below, while the colours that some of them capture by
        // reference are still alive.
        std::function<std::vector<uint8_t>()> build;
        std::string bytes;
    } cases[] = {
        {"Leds Master, two colours",
         [&] {
             // The second argument counts colours, and each takes three bytes, so two colours give
             // the data length 06.
             LedsPacket packet(Leds::Master, 2);
             const ColorRgb colors[] = {red, green};
             packet.SetColors(Leds::Master, colors, 2);
             return BytesOf(packet);
         },
         "00 00 06 D2 00 00 00 D2 00"},
        {"Leds WorkingGroup1 of a type B module, key 6 red",
         [&] {
             // Seven colours make 21 bytes, 0x15. The red one at index 1 fills data bytes 3 to 5,
             // and the five colours after it are the 15 zeros added to the expected text.
             LedsPacket packet(Leds::WorkingGroup1, 7);
             ColorRgb colors[7] = {};
             colors[1] = red;
             packet.SetColors(Leds::WorkingGroup1, colors, 7);
             return BytesOf(packet);
         },
         "00 01 15 00 00 00 D2 00 00" + RepeatPair("00", 15)},
        {"Leds JogDial",
         [&] {
             LedsPacket packet(Leds::JogDial, 1);
             packet.SetColors(Leds::JogDial, &green, 1);
             return BytesOf(packet);
         },
         "00 03 03 00 D2 00"},
        {"Leds twelve colours fill 36 bytes",
         [&] {
             // Twelve colours are the most a packet takes: 12 times 3 is 36, or 0x24. The next
             // test shows that 13 are refused.
             LedsPacket packet(Leds::WorkingGroup2, 12);
             const std::vector<ColorRgb> colors(12, ColorRgb{1, 2, 3});
             packet.SetColors(Leds::WorkingGroup2, colors.data(), 12);
             return BytesOf(packet);
         },
         "00 02 24" + RepeatPair("01 02 03", 12)},
        {"Oled FullScreen", [] { return BytesOf(OledFullScreenPacket(3)); }, "01 00 01 03"},
        {"Oled Bar", [] { return BytesOf(OledBarPacket(50)); }, "01 04 01 32"},
        {"Oled Background", [] { return BytesOf(OledBackgroundPacket()); }, "01 07 02 00 00"},
        {"Oled Icons, twenty slots",
         [] {
             // Twenty two-byte ids make 40 data bytes, 0x28, and are the most this packet takes.
             OledIconsPacket packet(20);
             uint16_t ids[20];
             // Ids from 0x0100 upwards have unlike bytes except for 0x0101, so a swapped byte
             // order shows: 0x0102 must come out as 02 01.
             for (int i = 0; i < 20; ++i)
                 ids[i] = static_cast<uint16_t>(0x0100 + i);
             packet.SetData(ids, 20);
             return BytesOf(packet);
         },
         "01 05 28 00 01 01 01 02 01 03 01 04 01 05 01 06 01 07 01 08 01 09 01 0A 01 0B 01 0C 01 0D 01 0E 01 0F 01 "
         "10 01 11 01 12 01 13 01"},
        {"Info", [] { return BytesOf(InfoPacket()); }, "04 00 00"},
        {"Flash Write, new", [] { return BytesOf(WriteFlashPacket(12, 228)); },
         "05 00 39 0C 00 E4 00" + RepeatPair("00", 53)},
        {"Flash Write, 57 bytes",
         [] {
             // Set also changes the data length, unlike SetData of PacketWith. The two 16-bit
             // numbers in front take four bytes, so 57 bytes of data give 61, or 0x3D, which fills
             // the packet.
             WriteFlashPacket packet(12, 228);
             const std::vector<uint8_t> data(57, 0xA5);
             packet.Set(data.data(), 57);
             return BytesOf(packet);
         },
         "05 00 3D 0C 00 E4 00" + RepeatPair("A5", 57)},
        {"Flash Write, 3 bytes",
         [] {
             // Three bytes and the four in front give the length 07, and nothing of the larger
             // buffer behind them is sent.
             WriteFlashPacket packet(0x1234, 0xABCD);
             const uint8_t data[] = {1, 2, 3};
             packet.Set(data, 3);
             return BytesOf(packet);
         },
         "05 00 07 34 12 CD AB 01 02 03"},
        {"Flash Write, nothing",
         [] {
             // A size of zero with a valid pointer is a real request: it shortens the packet to
             // its two numbers, length 04.
             WriteFlashPacket packet(1, 2);
             const uint8_t data[] = {1};
             packet.Set(data, 0);
             return BytesOf(packet);
         },
         "05 00 04 01 00 02 00"},
        {"Flash Erase", [] { return BytesOf(EraseFlashPacket(12)); }, "05 01 03 0C 00 01"},
        {"Flash Verify", [] { return BytesOf(CrcFlashPacket(0x0102)); }, "05 02 02 02 01"},
        {"Flash Read", [] { return BytesOf(ReadFlashPacket(60, 12, 120)); }, "05 03 05 0C 00 78 00 3C"},
        {"Flash Read, little-endian", [] { return BytesOf(ReadFlashPacket(0, 0x1234, 0xABCD)); },
         "05 03 05 34 12 CD AB 00"},
        {"Parameters Debounce", [] { return BytesOf(DebounceParametersPacket(0x0102, 3, 30, 5)); },
         "06 00 06 02 01 03 1E 00 05"},
        {"Parameters Display", [] { return BytesOf(DisplayPacket(128)); }, "06 02 01 80"},
        {"Parameters StateFrequency 20", [] { return BytesOf(StateFrequencyPacket(20)); }, "06 03 02 14 00"},
        {"Parameters StateFrequency 50", [] { return BytesOf(StateFrequencyPacket(50)); }, "06 03 02 32 00"},
        {"Parameters StateFrequency Off", [] { return BytesOf(StateFrequencyPacket::Off()); }, "06 03 02 FF FF"},
        {"Brake on", [] { return BytesOf(BrakePacket(true)); }, "08 01 00"},
        {"Brake off", [] { return BytesOf(BrakePacket(false)); }, "08 00 00"},
        {"Debounce Lever", [] { return BytesOf(DebouncePacket(Debounce::Lever)); }, "0A 00 00"},
        {"Debounce Dial", [] { return BytesOf(DebouncePacket(Debounce::Dial)); }, "0A 01 00"},
    };
    // Both sides go through ToHex, so a mismatch shows up as readable bytes in the same format.
    for (const auto& c : cases)
        EXPECT_EQ(ToHex(HexBytes(c.bytes)), ToHex(c.build())) << c.name;
}

TEST(PacketsTest, BuildersRefuseMoreDataThanThePacketHolds)
{
    const std::vector<ColorRgb> colors(13);
    const std::vector<uint8_t> bytes(58);
    const struct
    {
        const char* name;
        std::function<void()> build;
        const char* message;
    } cases[] = {
        {"null colours",
         [] {
             // A null pointer is refused even though the count fits, with the message for the
             // pointer and not the one for the count.
             LedsPacket packet(0, 1);
             packet.SetColors(0, nullptr, 1);
         },
         "PreCondition values"},
        {"13 colours",
         [&] {
             LedsPacket packet(0, 12);
             packet.SetColors(0, colors.data(), 13);
         },
         "PreCondition count <= capacity"},
        {"negative colour count",
         [&] {
             // There is no message of its own for a negative count: -1 turns into a huge value as
             // an unsigned size and fails the same upper limit as 13 does.
             LedsPacket packet(0, 12);
             packet.SetColors(0, colors.data(), -1);
         },
         "PreCondition count <= capacity"},
        {"61 bytes to read", [] { ReadFlashPacket packet(61, 0, 0); }, "PreCondition count <= MaximumCapacity"},
        {"negative bytes to read", [] { ReadFlashPacket packet(-1, 0, 0); }, "PreCondition count >= 0"},
        {"58 bytes to write",
         [&] {
             // The limit is 57 because the two 16-bit numbers already use four of the 61 data
             // bytes; 58 would need 62.
             WriteFlashPacket packet(0, 0);
             packet.Set(bytes.data(), 58);
         },
         "PreCondition size <= MaximumCapacity"},
    };
    for (const auto& c : cases) {
        try {
            c.build();
            // Reached only if the builder did not throw. An exception of another type is not
            // caught here and fails the test too.
            ADD_FAILURE() << c.name;
        } catch (const Exception::PreCondition& e) {
            EXPECT_STREQ(c.message, e.what()) << c.name;
        }
    }
    // The constructors keep the same limits, so a packet cannot even be made with a length its
    // data could not fill.
    EXPECT_THROW(LedsPacket(0, 13), Exception::PreCondition);
    EXPECT_THROW(OledIconsPacket(21), Exception::PreCondition);
}

// A refused request leaves the packet as it was.
TEST(PacketsTest, RefusedDataChangesNothing)
{
    LedsPacket leds(Leds::Master, 1);
    const ColorRgb color{1, 2, 3};
    leds.SetColors(Leds::Master, &color, 1);
    // This call also asks for another sub-command. Byte 1 must stay 00 and not become 03, so the
    // sub-command may be stored only after the values have been checked.
    EXPECT_THROW(leds.SetColors(Leds::JogDial, nullptr, 1), Exception::PreCondition);
    EXPECT_EQ("00 00 03 01 02 03", ToHex(BytesOf(leds)));

    WriteFlashPacket write(1, 2);
    const uint8_t data[] = {9};
    write.Set(data, 1);
    // Set ignores a null pointer or a negative size without throwing, whereas 58 bytes raise
    // PreCondition. The length stays 05, four bytes plus the one written before.
    write.Set(nullptr, 5);
    write.Set(data, -1);
    EXPECT_EQ("05 00 05 01 00 02 00 09", ToHex(BytesOf(write)));
}

TEST(PacketsTest, StateFrequencyText)
{
    // 0xFFFE is the highest period that still prints as a number; the next value, 0xFFFF, is what
    // Off sends, and it prints as Stop().
    const std::pair<StateFrequencyPacket, const char*> cases[] = {
        {StateFrequencyPacket(20), "(20)"},
        {StateFrequencyPacket(0), "(0)"},
        {StateFrequencyPacket(0xFFFE), "(65534)"},
        {StateFrequencyPacket::Off(), "Stop()"},
    };
    for (const auto& [packet, text] : cases) {
        std::ostringstream stream;
        // The stream is set to hexadecimal on purpose: the text must stay decimal, so 20 may not
        // come out as 14.
        stream << std::hex << packet;
        EXPECT_EQ(text, stream.str());
        // Off is as long as the others, since its FF FF takes the place of the period.
        EXPECT_EQ(Protocol::Header + 2, packet.GetSize());
    }
    EXPECT_EQ(20, StateFrequencyPacket(20).GetPeriod());
}
