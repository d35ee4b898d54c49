// The requests the host sends, each laid out byte for byte as written to the module.
#pragma once

#include "Oru/DevireController/Features/ColorRgb.h"
#include "Oru/DevireController/Tessolan/Command/Commands.h"
#include "Oru/DevireController/Tessolan/Command/Packet.h"

#include <cstdint>
#include <ostream>

namespace Oru::DevireController::Tessolan::Command {

// [00][group][3n] and n colours, red, green and blue each.
struct LedsPacket : PacketWith<12, Oru::DevireController::Features::ColorRgb>
{
    // The data length is `count` colours.
    LedsPacket(uint8_t group, int count);
    // Sets the group and copies the colours; the data length stays as made.
    void SetColors(uint8_t group, const Oru::DevireController::Features::ColorRgb* colors, int count);
};

// [01][00][01][screen]
struct OledFullScreenPacket : PacketWith<1, uint8_t>
{
    explicit OledFullScreenPacket(uint8_t screen);
};

// [01][04][01][value]
struct OledBarPacket : PacketWith<1, uint8_t>
{
    explicit OledBarPacket(uint8_t value);
};

// [01][05][2n] and n icon numbers, one per icon slot in slot order.
struct OledIconsPacket : PacketWith<20, uint16_t>
{
    explicit OledIconsPacket(int count);
};

// [01][07][02][00][00]: clears the display.
struct OledBackgroundPacket : PacketWith<2, uint8_t>
{
    OledBackgroundPacket();
};

// [04][00][00]: asks for the information reply.
struct InfoPacket : PacketWithoutData
{
    InfoPacket();
};

// [05][00][4 + k][sector][offset] and k data bytes.
struct WriteFlashPacket : ReportAccess<WriteFlashPacket>
{
    static constexpr int MaximumCapacity = 57;

    // The data length is 57 until Set runs (the address bytes not counted).
    WriteFlashPacket(uint16_t sector, uint16_t offset);
    // With `data` not null and `size` at least 0, copies the bytes and sets
    // the data length to `size` + 4; more than 57 bytes is a PreCondition failure.
    void Set(const void* data, int size);

    uint16_t GetSector() const { return LittleEndian::Read16(sector); }
    uint16_t GetOffset() const { return LittleEndian::Read16(offset); }

    uint8_t cmd;
    uint8_t sub;
    uint8_t len;
    uint8_t sector[2];
    uint8_t offset[2];
    uint8_t bytes[MaximumCapacity];
};

// [05][01][03][sector][01]: one sector per packet.
struct EraseFlashPacket : ReportAccess<EraseFlashPacket>
{
    explicit EraseFlashPacket(uint16_t sector);

    uint8_t cmd;
    uint8_t sub;
    uint8_t len;
    uint8_t sector[2];
    uint8_t count;
};

// [05][02][02][sector]: asks for the sector's CRC.
struct CrcFlashPacket : ReportAccess<CrcFlashPacket>
{
    explicit CrcFlashPacket(uint16_t sector);

    uint8_t cmd;
    uint8_t sub;
    uint8_t len;
    uint8_t sector[2];
};

// [05][03][05][sector][offset][count]
struct ReadFlashPacket : ReportAccess<ReadFlashPacket>
{
    static constexpr int MaximumCapacity = 60;

    // `count` from 0 to 60 bytes, else PreCondition.
    ReadFlashPacket(int count, uint16_t sector, uint16_t offset);

    uint8_t cmd;
    uint8_t sub;
    uint8_t len;
    uint8_t sector[2];
    uint8_t offset[2];
    uint8_t count;
};

// [06][00][06][jog time][jog span][lever time][lever span]
struct DebounceParametersPacket : ReportAccess<DebounceParametersPacket>
{
    DebounceParametersPacket(uint16_t jogTime, uint8_t jogSpan, uint16_t leverTime, uint8_t leverSpan);

    uint8_t cmd;
    uint8_t sub;
    uint8_t len;
    uint8_t jogTime[2];
    uint8_t jogSpan;
    uint8_t leverTime[2];
    uint8_t leverSpan;
};

// [06][02][01][contrast]: the OLED contrast.
struct DisplayPacket : PacketWith<1, uint8_t>
{
    explicit DisplayPacket(uint8_t contrast);
};

// [06][03][02][period]: the notification period in milliseconds.
struct StateFrequencyPacket : PacketWith<1, uint16_t>
{
    // The period that stops the notifications.
    static constexpr uint16_t StopPeriod = 0xFFFF;

    explicit StateFrequencyPacket(uint16_t period);
    static StateFrequencyPacket Off();

    uint16_t GetPeriod() const { return LittleEndian::Read16(data); }
};

// "(20)", or "Stop()" for the stopping period.
std::ostream& operator<<(std::ostream& os, const StateFrequencyPacket& packet);

// [08][state][00]: the sub-command is the brake state.
struct BrakePacket : PacketWithoutData
{
    explicit BrakePacket(bool on);
};

// [0A][target][00]: debounce the lever or the dial.
struct DebouncePacket : PacketWithoutData
{
    explicit DebouncePacket(Debounce::Target target);
};

} // namespace Oru::DevireController::Tessolan::Command
