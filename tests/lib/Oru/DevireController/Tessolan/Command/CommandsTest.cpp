// Sub-command names and the readable text of every written report.
#include "Oru/DevireController/Tessolan/Command/Commands.h"

#include "support/HexBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

using namespace Oru::DevireController::Tessolan;
using namespace Oru::DevireController::Tessolan::Command;
using Oru::Testing::HexBytes;
namespace Exception = Oru::Wy::Core::Exception;

using Oru::Testing::RepeatPair;

namespace {

// The report lives in a buffer of exactly its size, so a read past it is caught by the sanitizer.
std::string TextOf(const std::string& bytes)
{
    const std::vector<uint8_t> report = HexBytes(bytes);
    std::ostringstream stream;
    // An empty report is passed as a null pointer with size 0, because data() of an empty vector
    // may or may not be null.
    LogText(stream, report.empty() ? nullptr : report.data(), report.size());
    return stream.str();
}

} // namespace

TEST(CommandsTest, SubCommandNameTables)
{
    // Leds has four names, so indexes 0 to 3 are named, 4 gives an empty name, and 5 and 255
    // throw. Some commands word the limit as length and others as size, so each row brings its own
    // message.
    const struct
    {
        const char* command;
        std::function<const char*(uint8_t)> name;
        std::vector<const char*> names;
        const char* message;
    } cases[] = {
        {"Leds", Leds::GetSubName, {"Master", "WorkingGroup1", "WorkingGroup2", "JogDial"},
         "PreCondition index <= length"},
        {"Oled", Oled::GetSubName, {"FullScreen", "", "", "", "Bar", "Icons", "", "Background"},
         "PreCondition index <= size"},
        {"Flash", Flash::GetSubName, {"Write", "Erase", "Verify", "Read"}, "PreCondition index <= size"},
        {"Parameters",
         Parameters::GetSubName,
         {"Debounce", "Prescale", "Display", "StateFrequency", "WriteParameters", "StartMode", "ReadDebounce",
          "ReadPrescale", "ReadDisplay"},
         "PreCondition index <= size"},
        {"Test", Command::Test::GetSubName, {"Start", "Stop"}, "PreCondition index <= length"},
        {"Debounce", Debounce::GetSubName, {"Lever", "Dial"}, "PreCondition index <= length"},
    };
    for (const auto& c : cases) {
        const auto length = static_cast<uint8_t>(c.names.size());
        for (uint8_t index = 0; index < length; ++index)
            EXPECT_STREQ(c.names[index], c.name(index)) << c.command << " " << int(index);
        // The index equal to the table's length is an empty name; above it throws.
        EXPECT_STREQ("", c.name(length)) << c.command;
        for (const uint8_t index : {static_cast<uint8_t>(length + 1), static_cast<uint8_t>(255)}) {
            try {
                c.name(index);
                ADD_FAILURE() << c.command << " " << int(index);
            } catch (const Exception::PreCondition& e) {
                EXPECT_STREQ(c.message, e.what()) << c.command;
            }
        }
    }
    // Info has no named sub-command, so even index 0 gives an empty name.
    EXPECT_STREQ("", Info::GetSubName(0));
}

// The first Packet argument is the command and must belong to the type whose LogName is called:
// Info accepts 4 and refuses 5. The blank is written even when the sub-command name is empty.
TEST(CommandsTest, LogNameWritesNameSubNameAndABlank)
{
    std::ostringstream info;
    Info::LogName(info, Packet(4, 0, 0));
    EXPECT_EQ("Info ", info.str());

    std::ostringstream leds;
    Leds::LogName(leds, Packet(0, 1, 0));
    EXPECT_EQ("LedsWorkingGroup1 ", leds.str());

    try {
        std::ostringstream stream;
        Info::LogName(stream, Packet(5, 0, 0));
        FAIL();
    } catch (const Exception::PreCondition& e) {
        EXPECT_STREQ("PreCondition packet.cmd == Cmd::Command", e.what());
    }
}

// A report is laid out as command, sub-command, data length, then data, with 16-bit fields low
// byte first. In the second FlashWrite case 34 12 reads as 0x1234, or 4660, and CD AB as 43981;
// the length 7 minus the 4 bytes of these two fields leaves 3 bytes.
TEST(CommandsTest, ReadableTextOfEveryCommand)
{
    // Sector ranges are half-open, from the first sector to first plus count: 12 with count 2
    // gives [12->14[. The sum must be wider than 16 bits, since 65535 plus 1 shows as 65536.
    const struct
    {
        // RepeatPair fills the payload up to the stated length: 0x24 is 36 data bytes for Leds,
        // and 0x3D is 61, two 16-bit fields plus 57 bytes to write.
        std::string bytes;
        // Debounce data is two groups of a 16-bit number and a byte, jog before lever: 02 01 03 04
        // 03 06 shows as 258 3 and 772 6. A state frequency of FF FF shows as Stop instead of a
        // number. Commands without a text, such as 2, 3 and 9, give an empty string.
        const char* text;
    } cases[] = {
        {"00 00 24" + RepeatPair("00", 36), "LedsMaster 36 bytes"},
        {"00 03 03 00 D2 00", "LedsJogDial 3 bytes"},
        {"00 04 00", "Leds 0 bytes"},
        {"00", ""},
        {"01 00 01 03", "Oled::SetFullScreen(3)"},
        {"01 04 01 32", "Oled::SetBar(50)"},
        {"01 05 28" + RepeatPair("00", 40), "Oled::SetIcons(40 bytes)"},
        {"01 07 02 00 00", "Oled::SetBackground(0)"},
        {"01 01 00", "Oled::Set()"},
        {"01 06 00", "Oled::Set()"},
        {"01 08 00", "Oled::Set()"},
        {"04 00 00", "Info "},
        {"05 00 3D 0C 00 E4 00" + RepeatPair("00", 57), "FlashWrite 12:228 57 bytes"},
        {"05 00 07 34 12 CD AB 01 02 03", "FlashWrite 4660:43981 3 bytes"},
        // The data length minus 4 is taken as an 8-bit value.
        {"05 00 02 01 00 02 00", "FlashWrite 1:2 254 bytes"},
        {"05 01 03 0C 00 01", "FlashErase 1 sectors: [12->13["},
        {"05 01 03 FF FF 01", "FlashErase 1 sectors: [65535->65536["},
        {"05 02 03 0C 00 02", "FlashVerify 2 sectors: [12->14["},
        {"05 03 05 0C 00 78 00 3C", "FlashRead 12:120 60 bytes"},
        {"05 04 00", "Flash "},
        {"06 00 06 00 00 00 1E 00 05", "Parameters::SetDebouncejog: 0 0 lever: 30 5"},
        {"06 00 06 02 01 03 04 03 06", "Parameters::SetDebouncejog: 258 3 lever: 772 6"},
        {"06 02 01 80", "Parameters::SetDisplay(128)"},
        {"06 05 01 01", "Parameters::SetStartMode(1)"},
        {"06 03 02 14 00", "Parameters::SetStateFrequency(20)"},
        {"06 03 02 FF FF", "Parameters::SetStateFrequencyStop()"},
        // Only a data length of 2 shows the period.
        {"06 03 01 14", "Parameters::SetStateFrequency"},
        {"06 01 00", "Parameters::SetPrescale"},
        {"06 04 00", "Parameters::SetWriteParameters"},
        {"06 06 00", "Parameters::SetReadDebounce"},
        {"06 07 00", "Parameters::SetReadPrescale"},
        {"06 08 00", "Parameters::SetReadDisplay"},
        {"06 09 00", "Parameters::Set"},
        {"07 00 00", "Test Start"},
        {"07 01 00", "Test Stop"},
        {"07 02 00", "Test "},
        {"08 01 00", "Brake on"},
        {"08 00 00", "Brake off"},
        {"08 02 00", "Brake on"},
        {"0A 00 00", "DebounceLever"},
        {"0A 01 00", "DebounceDial"},
        {"0A 02 00", "Debounce"},
        {"02 00 00", ""},
        {"03 00 00", ""},
        {"09 00 00", ""},
        {"0B 00 00", ""},
        {"81 00 3D", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, TextOf(c.bytes)) << c.bytes;
}

// A report shorter than a field the text shows ends the text before that field.
TEST(CommandsTest, ShortReportsAreNeverReadPastTheirEnd)
{
    // The buffer size decides where the text ends, not the stated length: 05 00 3D 0C claims 61
    // data bytes but holds only one byte of the first 16-bit field, so no number appears. The
    // colon is withheld until the number after it is complete, as in FlashWrite 12, whereas an
    // opening bracket is written before its missing value.
    const struct
    {
        std::string bytes;
        const char* text;
    } cases[] = {
        // A Verify request carries no count byte.
        {"05 02 02 0C 00", "FlashVerify "},
        {"05 01 03 0C 00", "FlashErase "},
        {"05 00", "FlashWrite "},
        {"05 00 3D 0C", "FlashWrite "},
        {"05 00 3D 0C 00 E4", "FlashWrite 12"},
        {"05 03 05 0C 00 78 00", "FlashRead 12:120"},
        {"00 01", "LedsWorkingGroup1"},
        {"01", "Oled::Set"},
        {"01 00", "Oled::SetFullScreen("},
        {"01 00 01", "Oled::SetFullScreen("},
        {"01 07 02 00", "Oled::SetBackground("},
        {"01 05", "Oled::SetIcons("},
        {"06", "Parameters::Set"},
        {"06 00 06 00 00 00 1E", "Parameters::SetDebouncejog: 0 0"},
        {"06 02", "Parameters::SetDisplay"},
        {"06 03 02 14", "Parameters::SetStateFrequency"},
        {"07", "Test"},
        {"08", "Brake"},
        {"0A", "Debounce"},
        {"04", "Info "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, TextOf(c.bytes)) << c.bytes;
}

// Missing bytes shorten a text, but a stated length that one of these sub-commands cannot use
// throws: 01 00 ends after the bracket, while 01 04 00 states 0 data bytes where 1 is needed. A
// sub-command above the table's length throws too: for Oled 8 still gives an empty name and 9 is
// refused.
TEST(CommandsTest, ReportsATextRefusesThrow)
{
    const struct
    {
        std::string bytes;
        // A lone 05 throws because Flash first checks for command and sub-command, whereas a lone
        // 07 or 08 gives its name.
        const char* message;
    } cases[] = {
        {"01 00 02 00 00", "PreCondition packet.GetDataSize() == 1"},
        {"01 04 00", "PreCondition packet.GetDataSize() == 1"},
        {"01 07 01 00", "PreCondition packet.GetDataSize() == 2"},
        {"01 09 00", "PreCondition index <= size"},
        {"05", "PreCondition CommandId::Is(Command, buffer, size)"},
        {"05 05 00", "PreCondition index <= size"},
        {"06 02 02 00 00", "PreCondition data[2] == 1"},
        {"06 05 00", "PreCondition data[2] == 1"},
        {"06 0A 00", "PreCondition index <= size"},
        {"00 05 00", "PreCondition index <= length"},
        {"07 03 00", "PreCondition index <= length"},
        {"0A 03 00", "PreCondition index <= length"},
    };
    for (const auto& c : cases) {
        try {
            TextOf(c.bytes);
            ADD_FAILURE() << c.bytes;
        } catch (const Exception::PreCondition& e) {
            EXPECT_STREQ(c.message, e.what()) << c.bytes;
        }
    }
}

// Without LogText in between, the functions differ on foreign input: Oled and Parameters write
// nothing for another command's report, while Flash throws. All three throw on null with a
// non-zero size.
TEST(CommandsTest, TextFunctionsCalledDirectly)
{
    std::ostringstream stream;
    const std::vector<uint8_t> parameters = HexBytes("06 02 01 80");
    const std::vector<uint8_t> oled = HexBytes("01 00 01 03");
    // A report of another command writes nothing.
    Oled::Log(stream, parameters.data(), parameters.size());
    Parameters::Log(stream, oled.data(), oled.size());
    EXPECT_EQ("", stream.str());

    const std::pair<std::function<void()>, const char*> refusals[] = {
        {[&] { Oled::Log(stream, nullptr, 4); }, "PreCondition buffer"},
        {[&] { Parameters::Log(stream, nullptr, 4); }, "PreCondition data"},
        {[&] { Flash::Log(stream, nullptr, 8); }, "PreCondition CommandId::Is(Command, buffer, size)"},
        {[&] { Flash::Log(stream, parameters.data(), parameters.size()); },
         "PreCondition CommandId::Is(Command, buffer, size)"},
    };
    for (const auto& [call, message] : refusals) {
        try {
            call();
            ADD_FAILURE() << message;
        } catch (const Exception::PreCondition& e) {
            EXPECT_STREQ(message, e.what());
        }
    }
}

// The texts print decimal numbers and leave the caller's stream format alone.
TEST(CommandsTest, TextsAreDecimalWhateverTheStreamFormat)
{
    const std::vector<uint8_t> report = HexBytes("05 03 05 0C 00 78 00 3C");
    std::ostringstream stream;
    // If std::hex took effect inside LogText, the numbers would come out as c:78 3c instead of
    // 12:120 60.
    stream << std::hex;
    LogText(stream, report.data(), report.size());
    // 255 must print as ff, which shows that LogText gave the stream back with its hexadecimal
    // flag still set.
    stream << ' ' << 255;
    EXPECT_EQ("FlashRead 12:120 60 bytes ff", stream.str());
}

TEST(CommandsTest, CommandsWithAText)
{
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never reach 256.
    for (int command = 0; command < 256; ++command) {
        const bool expected = command == 0 || command == 1 || command == 4 || command == 5 || command == 6 ||
                              command == 7 || command == 8 || command == 10;
        EXPECT_EQ(expected, HasText(static_cast<uint8_t>(command))) << command;
    }
}

// Both leading bytes must be present: size 1 is refused although the command byte matches. Null is
// refused even with a size of 2. Flash::Log relies on this check, as its PreCondition message
// shows.
TEST(CommandsTest, CommandIdIsNeedsCommandAndSubCommand)
{
    const uint8_t report[] = {5, 0};
    EXPECT_TRUE(CommandId::Is(5, report, 2));
    EXPECT_FALSE(CommandId::Is(5, report, 1));
    EXPECT_FALSE(CommandId::Is(4, report, 2));
    EXPECT_FALSE(CommandId::Is(5, nullptr, 2));
}
