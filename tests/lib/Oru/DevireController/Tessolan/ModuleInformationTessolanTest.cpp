// The Tessolan information record: product strings, the information reply, names and states.
#include "Oru/DevireController/Tessolan/ModuleInformationTessolan.h"

#include "support/HexBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Oru::DevireController;
using namespace Oru::DevireController::Tessolan;
using Oru::Testing::HexBytes;

namespace {

// The 22-byte record as the information reply carries it after [04][00][16].
ModuleInfoTessolan Record(const std::string& hex)
{
    // The header's 0x16 is 22, the number of record bytes the hex text has to supply for the reply
    // to be accepted.
    std::vector<uint8_t> reply = HexBytes("04 00 16");
    const std::vector<uint8_t> record = HexBytes(hex);
    reply.insert(reply.end(), record.begin(), record.end());
    ModuleInfoTessolan info{};
    // EXPECT is used because ASSERT can only return from a void function; after a failed read the
    // test goes on with the zeroed record.
    EXPECT_TRUE(ModuleInfoTessolan::TryRead(reply.data(), reply.size(), info));
    return info;
}

// Type 4 (jog), position 0x0C (top left extern), serial "SN42", hardware "H1", software 16, 1, 1.
const char* const JogRecord = "04 00 0C 53 4E 34 32 00 00 00 00 00 00 00 48 31 00 00 00 10 01 01";

} // namespace

TEST(ModuleInformationTessolanTest, NewRecordNamesNoModule)
{
    // Only the two USB ids are given here, so every other getter shows its starting value.
    ModuleInformationTessolan info(0x04D8, 0xF04F);
    EXPECT_EQ(0x04D8, info.GetVendorId());
    EXPECT_EQ(0xF04F, info.GetProductId());
    EXPECT_EQ(ModuleType::None, info.GetType());
    EXPECT_EQ(ModulePosition::Any, info.GetPosition());
    EXPECT_EQ("", info.GetSerial());
    EXPECT_EQ("", info.GetHardwareVersion());
    EXPECT_EQ("0.0.0.0", info.GetSoftwareVersion().ToString());
    EXPECT_EQ(ModuleState::Unknown, info.GetState());
    // U stands for the unknown type. The three letters after it come from the position: without
    // the top, left and internal flags it reads as bottom, right and extern.
    EXPECT_EQ("UBRE", info.GetShortName());
    EXPECT_EQ("Unknown BottomRight extern", info.GetName());
    // The check must not promote a record that has no module type; the state stays as it was.
    info.CheckRecognized();
    EXPECT_EQ(ModuleState::Unknown, info.GetState());
}

// An accepted string has 0x with four digits, a separator, an optional "boot " and three position
// letters. The third case shows that the separator may be a dash, the fourth that text after the
// letters is ignored.
TEST(ModuleInformationTessolanTest, ProductStringsThatNameAModule)
{
    const struct
    {
        const char* product;
        ModuleType type;
        ModulePosition position;
        ModuleState state;
        // The type letter followed by the three position letters, so 0x0003 with BLI gives CBLI.
        // In the long name only the external modules carry a suffix, "extern".
        const char* shortName;
        const char* name;
    } cases[] = {
        {"0x0003 BLI", ModuleType::C_TBar, ModulePosition::Left | ModulePosition::Internal, ModuleState::Recognized,
         "CBLI", "C TBar BottomLeft"},
        {"0x0003 boot TRE", ModuleType::C_TBar, ModulePosition::Top, ModuleState::BootLoader, "CTRE",
         "C TBar TopRight extern"},
        {"0x0000-TLI", ModuleType::A_10Buttons, ModulePosition::Top | ModulePosition::Left | ModulePosition::Internal,
         ModuleState::Recognized, "ATLI", "A 10Buttons TopLeft"},
        {"0x0004 BRE and more", ModuleType::D_Jog, ModulePosition::BottomRightExternal, ModuleState::Recognized,
         "DBRE", "D Jog BottomRight extern"},
        {"0x0006 boot BLE", ModuleType::F_4Buttons, ModulePosition::Left, ModuleState::BootLoader, "FBLE",
         "F 4Buttons BottomLeft extern"},
    };
    for (const auto& c : cases) {
        ModuleInformationTessolan info(0x04D8, 0xF04F);
        ASSERT_TRUE(info.TryParse(c.product)) << c.product;
        EXPECT_EQ(c.type, info.GetType()) << c.product;
        EXPECT_EQ(c.position, info.GetPosition()) << c.product;
        EXPECT_EQ(c.state, info.GetState()) << c.product;
        EXPECT_EQ(c.shortName, info.GetShortName()) << c.product;
        EXPECT_EQ(c.name, info.GetName()) << c.product;
        // The expectation is derived from the position flag, so it follows the table without a
        // column of its own.
        EXPECT_EQ(HasFlag(c.position, ModulePosition::Internal), info.IsInternal()) << c.product;
    }
}

// A string that fails after its "boot " part has still set the state; type and position stay.
TEST(ModuleInformationTessolanTest, ProductStringsThatDoNotParse)
{
    // The table runs in the order in which parsing gives up. The first four fail in the number
    // part, before the state is touched. The next four get past it and leave Recognized, though
    // the position letters or the type 0xFFFF are then refused. The last two have also passed
    // "boot ".
    const struct
    {
        const char* product;
        ModuleState state;
    } cases[] = {
        {"", ModuleState::Unknown},
        {"0x0003", ModuleState::Unknown},
        {"0X0003 BLI", ModuleState::Unknown},
        {"1x0003 BLI", ModuleState::Unknown},
        {"0x0003 B", ModuleState::Recognized},
        {"0x0003 BLX", ModuleState::Recognized},
        {"0x0003 bli", ModuleState::Recognized},
        {"0xFFFF BLI", ModuleState::Recognized},
        {"0x0003 boot ", ModuleState::BootLoader},
        {"0x0003 boot TR", ModuleState::BootLoader},
    };
    for (const auto& c : cases) {
        // A new object for each string is needed because a failed parse can leave a changed state
        // behind.
        ModuleInformationTessolan info(0x04D8, 0xF04F);
        EXPECT_FALSE(info.TryParse(c.product)) << c.product;
        EXPECT_EQ(c.state, info.GetState()) << c.product;
        EXPECT_EQ(ModuleType::None, info.GetType()) << c.product;
        EXPECT_EQ(ModulePosition::Any, info.GetPosition()) << c.product;
    }
}

// The limit is one less than the 11 bytes of the serial field in the record. The length argument
// caps the copy, a NUL inside the text ends it earlier, and a length of zero or below gives an
// empty serial.
TEST(ModuleInformationTessolanTest, SetSerialKeepsAtMostTenCharacters)
{
    const struct
    {
        const char* text;
        int length;
        const char* serial;
    } cases[] = {
        {"ABCDEFGHIJKL", 12, "ABCDEFGHIJ"},
        {"ABCDEFGHIJK", 11, "ABCDEFGHIJ"},
        {"ABCDEFGHIJ", 10, "ABCDEFGHIJ"},
        {"ABCDEF", 3, "ABC"},
        {"AB\0CD", 5, "AB"},
        {"AB", 0, ""},
        {"AB", -1, ""},
    };
    for (const auto& c : cases) {
        ModuleInformationTessolan info(0x04D8, 0xF04F);
        info.SetSerial(c.text, c.length);
        // The length is printed too because two cases share the text "AB".
        EXPECT_EQ(c.serial, info.GetSerial()) << c.text << " " << c.length;
    }
}

// A shorter serial must not keep the tail of the one it replaces.
TEST(ModuleInformationTessolanTest, SetSerialReplacesTheWholeSerial)
{
    ModuleInformationTessolan info(0x04D8, 0xF04F);
    info.SetSerial("ABCDEFGHIJ", 10);
    // If only the two new bytes were written, the serial would read XYCDEFGHIJ.
    info.SetSerial("XY", 2);
    EXPECT_EQ("XY", info.GetSerial());
}

TEST(ModuleInformationTessolanTest, RecordOfTheInformationReply)
{
    const ModuleInfoTessolan record = Record(JogRecord);
    // Building from a record needs no product string: type, position, texts and state are all
    // available at once.
    ModuleInformationTessolan info(record, 0x04D8, 0xF04F);
    EXPECT_EQ(ModuleType::D_Jog, info.GetType());
    // 0x0C holds the top and left flags without the internal one, hence the E in DTLE and the word
    // extern in the name.
    EXPECT_EQ(ModulePosition::Top | ModulePosition::Left, info.GetPosition());
    EXPECT_EQ("SN42", info.GetSerial());
    EXPECT_EQ("H1", info.GetHardwareVersion());
    EXPECT_EQ("1.1.16.0", info.GetSoftwareVersion().ToString());
    EXPECT_EQ(ModuleState::Recognized, info.GetState());
    EXPECT_EQ("DTLE", info.GetShortName());
    EXPECT_EQ("D Jog TopLeft extern", info.GetName());
    const ModuleInfoTessolan copy = info.GetRecord();
    // Comparing the raw bytes also covers the NUL padding behind the texts, which the getters do
    // not show.
    EXPECT_EQ(0, std::memcmp(&record, &copy, sizeof(record)));
}

TEST(ModuleInformationTessolanTest, RecordWithoutModuleStaysUnknown)
{
    // Type 0xFFFF and position byte F0 name no module, so the constructor must not mark the record
    // as Recognized.
    const ModuleInfoTessolan record = Record("FF FF F0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    ModuleInformationTessolan info(record, 0x04D8, 0xF04F);
    EXPECT_EQ(ModuleState::Unknown, info.GetState());
}

TEST(ModuleInformationTessolanTest, FullSerialOfARecordHasElevenCharacters)
{
    // The serial bytes 41 to 4B run straight into the hardware bytes 31 to 35 without a NUL
    // between them, so a read that looks for a terminator would join the two. SetSerial stops at
    // ten characters, but a record may fill all eleven.
    const ModuleInfoTessolan record =
        Record("00 00 0E 41 42 43 44 45 46 47 48 49 4A 4B 31 32 33 34 35 01 02 03");
    ModuleInformationTessolan info(record, 0x04D8, 0xF04F);
    EXPECT_EQ("ABCDEFGHIJK", info.GetSerial());
    EXPECT_EQ("12345", info.GetHardwareVersion());
    // The bytes 01 02 03 are read last first, with a fixed 0 as the fourth part.
    EXPECT_EQ("3.2.1.0", info.GetSoftwareVersion().ToString());
}

// The module's own answer replaces what the product string said, serial included.
TEST(ModuleInformationTessolanTest, InformationReplyOverwritesTheParsedRecord)
{
    ModuleInformationTessolan info(0x04D8, 0xF04F);
    ASSERT_TRUE(info.TryParse("0x0003 BLI"));
    // The serial is set separately because the product string holds none.
    info.SetSerial("USB123", 6);
    info.SetRecord(Record(JogRecord));
    // The record has no byte for the state, so it is set in a separate call.
    info.SetState(ModuleState::Available);
    EXPECT_EQ(ModuleType::D_Jog, info.GetType());
    EXPECT_EQ("SN42", info.GetSerial());
    EXPECT_EQ("DTLE", info.GetShortName());
    EXPECT_EQ(ModuleState::Available, info.GetState());
}
