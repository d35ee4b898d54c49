// The command set of the module protocol: numbers, sub-command names and the readable text of each report.
#pragma once

#include "Oru/DevireController/Tessolan/Command/Packet.h"

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace Oru::DevireController::Tessolan::Command {

struct LedsPacket;
struct InfoPacket;
struct BrakePacket;
struct DebouncePacket;

struct CommandId
{
    static constexpr uint8_t Leds = 0;
    static constexpr uint8_t Oled = 1;
    static constexpr uint8_t Info = 4;
    static constexpr uint8_t Flash = 5;
    static constexpr uint8_t Parameters = 6;
    static constexpr uint8_t Test = 7;
    static constexpr uint8_t Brake = 8;
    static constexpr uint8_t Debounce = 10;
    // Sent by the module unasked.
    static constexpr uint8_t Notification = 0x81;

    // Whether `buffer` holds at least a command and a sub-command and its command is `command`.
    static bool Is(uint8_t command, const void* buffer, std::size_t size);
};

// What the command structs share; P is the packet the command is sent in.
template <typename Cmd, typename P>
struct Base
{
    using PacketType = P;

    // The command's name, its sub-command's name and a blank.
    static std::ostream& LogName(std::ostream& os, const Packet& packet)
    {
        PRECONDITION(packet.cmd == Cmd::Command);
        return os << Cmd::Name << Cmd::GetSubName(packet.sub) << ' ';
    }
};

// The GetSubName functions give an empty name for the index equal to their
// table's length and throw PreCondition above it. The Log functions write a
// report's readable text; a field whose bytes lie beyond `size` ends the text
// before it, so that a short report is never read past its end.

struct Leds : Base<Leds, LedsPacket>
{
    static constexpr uint8_t Command = CommandId::Leds;
    static constexpr const char* Name = "Leds";
    // The sub-command is the LED group.
    enum Group : uint8_t
    {
        Master = 0,
        WorkingGroup1 = 1,
        WorkingGroup2 = 2,
        JogDial = 3,
    };

    static const char* GetSubName(uint8_t index);
    // "LedsMaster 36 bytes"; nothing for a report shorter than 2 bytes.
    static std::ostream& Log(std::ostream& os, const void* buffer, std::size_t size);
};

struct Oled : Base<Oled, Packet>
{
    static constexpr uint8_t Command = CommandId::Oled;
    static constexpr const char* Name = "Oled";
    enum Action : uint8_t
    {
        FullScreen = 0,
        Bar = 4,
        Icons = 5,
        Background = 7,
    };

    static const char* GetSubName(uint8_t index);
    // "Oled::SetFullScreen(3)", "Oled::SetIcons(40 bytes)"; nothing for another command.
    static std::ostream& Log(std::ostream& os, const void* buffer, std::size_t size);
};

struct Info : Base<Info, InfoPacket>
{
    static constexpr uint8_t Command = CommandId::Info;
    static constexpr const char* Name = "Info";

    // Info has no sub-commands: the name is always empty.
    static const char* GetSubName(uint8_t index);
    // "Info ".
    static std::ostream& Log(std::ostream& os, const void* buffer, std::size_t size);
};

struct Flash : Base<Flash, Packet>
{
    static constexpr uint8_t Command = CommandId::Flash;
    static constexpr const char* Name = "Flash";
    enum Operation : uint8_t
    {
        Write = 0,
        Erase = 1,
        Verify = 2,
        Read = 3,
    };
    // The four flash requests, for Packet::IsCommand.
    static constexpr uint16_t WriteId = CommandKey(Command, Write);
    static constexpr uint16_t EraseId = CommandKey(Command, Erase);
    static constexpr uint16_t CrcId = CommandKey(Command, Verify);
    static constexpr uint16_t ReadId = CommandKey(Command, Read);

    static const char* GetSubName(uint8_t index);
    // "FlashWrite 12:228 57 bytes", "FlashErase 1 sectors: [12->13[",
    // "FlashRead 12:120 60 bytes"; a Verify request is shown in the Erase form.
    // PreCondition unless the report is a Flash report.
    static std::ostream& Log(std::ostream& os, const void* buffer, std::size_t size);
};

struct Parameters : Base<Parameters, Packet>
{
    static constexpr uint8_t Command = CommandId::Parameters;
    static constexpr const char* Name = "Parameters";
    enum Parameter : uint8_t
    {
        Debounce = 0,
        Prescale = 1,
        Display = 2,
        StateFrequency = 3,
        WriteParameters = 4,
        StartMode = 5,
        ReadDebounce = 6,
        ReadPrescale = 7,
        ReadDisplay = 8,
    };

    static const char* GetSubName(uint8_t index);
    // "Parameters::SetDisplay(128)", "Parameters::SetStateFrequency(20)",
    // "Parameters::SetDebouncejog: 0 0 lever: 30 5"; nothing for another command.
    static std::ostream& Log(std::ostream& os, const void* buffer, std::size_t size);
};

struct Test : Base<Test, PacketWithoutData>
{
    static constexpr uint8_t Command = CommandId::Test;
    static constexpr const char* Name = "Test";
    enum Action : uint8_t
    {
        Start = 0,
        Stop = 1,
    };

    static const char* GetSubName(uint8_t index);
    // "Test Start".
    static std::ostream& Log(std::ostream& os, const void* buffer, std::size_t size);
};

struct Brake : Base<Brake, BrakePacket>
{
    static constexpr uint8_t Command = CommandId::Brake;
    static constexpr const char* Name = "Brake";

    // The sub-command is the brake state: "Brake on" or "Brake off".
    static std::ostream& Log(std::ostream& os, const void* buffer, std::size_t size);
};

struct Debounce : Base<Debounce, DebouncePacket>
{
    static constexpr uint8_t Command = CommandId::Debounce;
    static constexpr const char* Name = "Debounce";
    enum Target : uint8_t
    {
        Lever = 0,
        Dial = 1,
    };

    static const char* GetSubName(uint8_t index);
    // "DebounceLever".
    static std::ostream& Log(std::ostream& os, const void* buffer, std::size_t size);
};

// Whether a written report of this command has a readable text (0, 1, 4, 5, 6, 7, 8 and 10).
bool HasText(uint8_t command);
// The readable text of a written report; nothing for a command without one,
// a null buffer or an empty report.
std::ostream& LogText(std::ostream& os, const void* buffer, std::size_t size);

} // namespace Oru::DevireController::Tessolan::Command
