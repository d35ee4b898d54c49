// Building the host's requests.
#include "Oru/DevireController/Tessolan/Command/Packets.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/StreamFlagsGuard.h"

#include <cstring>
#include <type_traits>

namespace Oru::DevireController::Tessolan::Command {

namespace {

// Each layout's object representation must be exactly the report.
template <typename Layout>
constexpr bool IsReport(std::size_t dataCapacity)
{
    // Standard layout also demands that one class in the hierarchy holds all the fields, so a
    // packet derived from PacketWith cannot add its own; the size check then rules out padding.
    return std::is_standard_layout_v<Layout> && std::is_trivially_copyable_v<Layout> &&
           sizeof(Layout) == Protocol::Header + dataCapacity;
}

// 12 colours of 3 bytes each.
static_assert(IsReport<LedsPacket>(36));
static_assert(IsReport<OledFullScreenPacket>(1));
static_assert(IsReport<OledBarPacket>(1));
static_assert(IsReport<OledIconsPacket>(40));
static_assert(IsReport<OledBackgroundPacket>(2));
static_assert(IsReport<InfoPacket>(0));
// Two sector bytes, two offset bytes and 57 data bytes fill a report's data exactly.
static_assert(IsReport<WriteFlashPacket>(61));
static_assert(IsReport<EraseFlashPacket>(3));
static_assert(IsReport<CrcFlashPacket>(2));
static_assert(IsReport<ReadFlashPacket>(5));
static_assert(IsReport<DebounceParametersPacket>(6));
static_assert(IsReport<DisplayPacket>(1));
static_assert(IsReport<StateFrequencyPacket>(2));
static_assert(IsReport<BrakePacket>(0));
static_assert(IsReport<DebouncePacket>(0));

} // namespace

// The base turns the count into bytes, so 12 colours give a length of 36; a negative count or one
// above 12 fails its precondition.
LedsPacket::LedsPacket(uint8_t group, int count) : PacketWith(Leds::Command, group, count) {}

// Overwrites only the first `count` colours. Later ones keep their earlier values and are still
// sent as far as the length set at construction reaches.
void LedsPacket::SetColors(uint8_t group, const Oru::DevireController::Features::ColorRgb* colors, int count)
{
    // A negative count converts to a huge one and fails the capacity check;
    // the group changes only once the colours are in.
    SetData(colors, static_cast<std::size_t>(count));
    sub = group;
}

OledFullScreenPacket::OledFullScreenPacket(uint8_t screen) : PacketWith(Oled::Command, Oled::FullScreen, 1)
{
    data[0] = screen;
}

OledBarPacket::OledBarPacket(uint8_t value) : PacketWith(Oled::Command, Oled::Bar, 1)
{
    data[0] = value;
}

OledIconsPacket::OledIconsPacket(int count) : PacketWith(Oled::Command, Oled::Icons, count) {}

// Both data bytes keep the zeros the base constructor gave them.
OledBackgroundPacket::OledBackgroundPacket() : PacketWith(Oled::Command, Oled::Background, 2) {}

InfoPacket::InfoPacket() : PacketWithoutData(Info::Command, 0) {}

WriteFlashPacket::WriteFlashPacket(uint16_t sectorNumber, uint16_t sectorOffset)
    : cmd(Flash::Command), sub(Flash::Write), len(MaximumCapacity), sector{}, offset{}, bytes{}
{
    // Low byte first: sector 300 (0x012C) is stored as 2C 01.
    LittleEndian::Write16(sector, sectorNumber);
    LittleEndian::Write16(offset, sectorOffset);
}

void WriteFlashPacket::Set(const void* data, int size)
{
    // Tested before the null check, so a size above 57 fails even without data.
    PRECONDITION(size <= MaximumCapacity);
    // Leaves the length and bytes as they were, which after construction means a length of 57.
    if (data == nullptr || size < 0)
        return;
    // The 4 counts the sector and offset bytes: 57 data bytes give 61, and GetSize then reports
    // the full 64. Bytes left from a longer earlier call lie beyond this length and are not sent.
    len = static_cast<uint8_t>(size + 4);
    std::memcpy(bytes, data, static_cast<std::size_t>(size));
}

EraseFlashPacket::EraseFlashPacket(uint16_t sectorNumber)
    : cmd(Flash::Command), sub(Flash::Erase), len(3), sector{}, count(1)
{
    LittleEndian::Write16(sector, sectorNumber);
}

CrcFlashPacket::CrcFlashPacket(uint16_t sectorNumber) : cmd(Flash::Command), sub(Flash::Verify), len(2), sector{}
{
    LittleEndian::Write16(sector, sectorNumber);
}

ReadFlashPacket::ReadFlashPacket(int count, uint16_t sectorNumber, uint16_t sectorOffset)
    : cmd(Flash::Command), sub(Flash::Read), len(5), sector{}, offset{}, count(0)
{
    // Both checks look at the int parameter, which hides the field of the same name; once narrowed
    // to a byte, 256 would look like 0.
    PRECONDITION(count <= MaximumCapacity);
    PRECONDITION(count >= 0);
    LittleEndian::Write16(sector, sectorNumber);
    LittleEndian::Write16(offset, sectorOffset);
    this->count = static_cast<uint8_t>(count);
}

DebounceParametersPacket::DebounceParametersPacket(uint16_t jogDebounceTime, uint8_t jogDebounceSpan,
                                                   uint16_t leverDebounceTime, uint8_t leverDebounceSpan)
    : cmd(Parameters::Command), sub(Parameters::Debounce), len(6), jogTime{}, jogSpan(jogDebounceSpan),
      leverTime{}, leverSpan(leverDebounceSpan)
{
    // The times are byte pairs because a uint16_t field would normally be aligned to an even
    // address, and the padding would break the 9-byte layout.
    LittleEndian::Write16(jogTime, jogDebounceTime);
    LittleEndian::Write16(leverTime, leverDebounceTime);
}

DisplayPacket::DisplayPacket(uint8_t contrast) : PacketWith(Parameters::Command, Parameters::Display, 1)
{
    data[0] = contrast;
}

StateFrequencyPacket::StateFrequencyPacket(uint16_t period)
    : PacketWith(Parameters::Command, Parameters::StateFrequency, 1)
{
    // One value, not one byte: the base makes the length 2, and a period of 20 is stored as 14 00.
    SetData(&period, 1);
}

StateFrequencyPacket StateFrequencyPacket::Off()
{
    return StateFrequencyPacket(StopPeriod);
}

std::ostream& operator<<(std::ostream& os, const StateFrequencyPacket& packet)
{
    const uint16_t period = packet.GetPeriod();
    if (period == StateFrequencyPacket::StopPeriod)
        return os << "Stop()";
    // Decimal is requested explicitly, as a stream left in hex would print a period of 20 as 14.
    Oru::Wy::Core::StreamFlagsGuard guard(os, std::ios_base::dec, 0, ' ');
    return os << '(' << period << ')';
}

// The state travels in the header alone, so switching on is 08 01 00.
BrakePacket::BrakePacket(bool on) : PacketWithoutData(Brake::Command, on ? 1 : 0) {}

DebouncePacket::DebouncePacket(Debounce::Target target) : PacketWithoutData(Debounce::Command, target) {}

} // namespace Oru::DevireController::Tessolan::Command
