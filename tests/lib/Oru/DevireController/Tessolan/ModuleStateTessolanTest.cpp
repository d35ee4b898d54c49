// The status notification read as a record.
#include "Oru/DevireController/Tessolan/ModuleStateTessolan.h"

#include "Oru/Wy/Core/Exception.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

using namespace Oru::DevireController;
using namespace Oru::DevireController::Tessolan;
namespace Exception = Oru::Wy::Core::Exception;

namespace {
// A minimal valid status report of a jog module at position 6. Byte 0 is the report id, byte 1 the
// type, byte 2 the payload length (64 bytes less the 3 header bytes is 61) and byte 3 the
// position. The tests overwrite the zeroed rest: key slots at 4 to 35, lever at 36, dial at 37,
// brake at 38 and ticket at 39 and 40.
std::vector<uint8_t> Notification()
{
    std::vector<uint8_t> report(64, 0);
    report[0] = 0x81;
    report[1] = 4;
    report[2] = 61;
    report[3] = 6;
    return report;
}

// For reports that must be accepted. A failed read is recorded as a test failure and the zeroed
// state is returned, because a function with a result cannot use ASSERT.
ModuleStateTessolan Read(const std::vector<uint8_t>& report)
{
    ModuleStateTessolan state{};
    EXPECT_TRUE(ModuleStateTessolan::TryRead(report.data(), report.size(), state));
    return state;
}

// The ticket is stored low byte first, so 0x1234 becomes 34 12. The report is taken by value,
// which leaves the caller's copy unchanged.
std::vector<uint8_t> WithTicket(std::vector<uint8_t> report, uint16_t ticket)
{
    report[39] = static_cast<uint8_t>(ticket & 0xFF);
    report[40] = static_cast<uint8_t>(ticket >> 8);
    return report;
}

std::string Text(const ModuleStateTessolan& state)
{
    std::ostringstream stream;
    state.Log(stream);
    return stream.str();
}
} // namespace

TEST(ModuleStateTessolanTest, FieldsLieAtTheirOffsets)
{
    std::vector<uint8_t> report = Notification();
    // The fields get differing values, so that a getter reading a neighbouring byte is noticed.
    report[4] = 1;
    report[5] = 2;
    // The last key slot: 4 + 31 = 35. The lever follows directly behind it.
    report[35] = 4;
    report[36] = 200;
    report[37] = 0x01;
    report[38] = 0x03;
    report[39] = 0x34;
    report[40] = 0x12;
    // The byte behind the ticket is filled so that a ticket read one byte too far would give
    // 0xEE12 instead of 0x1234.
    report[41] = 0xEE;
    ModuleStateTessolan state{};
    ASSERT_TRUE(ModuleStateTessolan::TryRead(report.data(), report.size(), state));
    EXPECT_EQ(ModuleType::D_Jog, state.GetType());
    EXPECT_EQ(6, static_cast<int>(state.GetPosition()));
    EXPECT_EQ(1, state.GetKeyState(0));
    EXPECT_EQ(2, state.GetKeyState(1));
    EXPECT_EQ(0, state.GetKeyState(2));
    EXPECT_EQ(4, state.GetKeyState(31));
    EXPECT_EQ(200, state.GetLever());
    EXPECT_EQ(1, state.GetDial());
    EXPECT_TRUE(state.IsBrakeOn());
    EXPECT_EQ(0x1234, state.GetTicket());
    // The valid slots are 0 to 31; index 32 would already be the lever byte and has to throw.
    EXPECT_THROW(state.GetKeyState(32), Exception::PreCondition);
}

// The dial byte is a two's complement number, so 0xFF is one step back and 0x80 is -128. The brake
// values 0x02 and 0xFE have other bits set but not bit zero, and count as off.
TEST(ModuleStateTessolanTest, DialIsSignedAndOnlyBitZeroIsTheBrake)
{
    const struct
    {
        uint8_t dial;
        int steps;
        uint8_t brake;
        bool on;
    } cases[] = {
        {0xFF, -1, 0x00, false}, {0x01, 1, 0x01, true}, {0x80, -128, 0x02, false},
        {0x7F, 127, 0xFF, true}, {0x00, 0, 0xFE, false},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> report = Notification();
        report[37] = c.dial;
        report[38] = c.brake;
        ModuleStateTessolan state{};
        ASSERT_TRUE(ModuleStateTessolan::TryRead(report.data(), report.size(), state));
        // The cast makes the message show a number; a uint8_t would be printed as a character.
        EXPECT_EQ(c.steps, state.GetDial()) << int(c.dial);
        EXPECT_EQ(c.on, state.IsBrakeOn()) << int(c.brake);
    }
}

TEST(ModuleStateTessolanTest, OnlyNotificationsAreRead)
{
    std::vector<uint8_t> wrongLength = Notification();
    // The report still has 64 bytes here, so the length byte alone causes the rejection; the other
    // case has the right length byte but only 63 bytes.
    wrongLength[2] = 60;
    std::vector<uint8_t> shorter = Notification();
    shorter.pop_back();
    for (const auto& report : {wrongLength, shorter}) {
        ModuleStateTessolan state{};
        // A marker in the output shows that a refused report leaves it untouched.
        state.ticket[0] = 7;
        EXPECT_FALSE(ModuleStateTessolan::TryRead(report.data(), report.size(), state));
        EXPECT_EQ(7, state.ticket[0]);
    }
}

TEST(ModuleStateTessolanTest, KeyCountCountsTheSlotsThatAreNotZero)
{
    std::vector<uint8_t> report = Notification();
    EXPECT_EQ(0u, Read(report).GetKeyCount());
    report[4] = 1;
    report[5] = 1;
    report[6] = 2;
    // The slot holding 2 counts once: slots are counted, their values are not added up.
    EXPECT_EQ(3u, Read(report).GetKeyCount());
    // Fills exactly the 32 key slots and stops before the lever at byte 36.
    for (std::size_t slot = 4; slot < 36; ++slot)
        report[slot] = 0xFF;
    EXPECT_EQ(32u, Read(report).GetKeyCount());
}

TEST(ModuleStateTessolanTest, TicketIsUpperCaseHexadecimalWithAtLeastTwoDigits)
{
    const struct
    {
        uint16_t ticket;
        const char* text;
    } cases[] = {{0x05, "0x05"}, {0x1A, "0x1A"}, {0x1234, "0x1234"}, {0, "0x00"}, {0xFFFF, "0xFFFF"}};
    for (const auto& c : cases) {
        std::ostringstream stream;
        Read(WithTicket(Notification(), c.ticket)).LogTicket(stream);
        EXPECT_EQ(c.text, stream.str());
    }
}

// The caller's number format must survive the hexadecimal ticket.
TEST(ModuleStateTessolanTest, TicketTextRestoresTheStreamFormat)
{
    std::ostringstream stream;
    stream << std::setfill('*') << std::dec;
    Read(WithTicket(Notification(), 0x1A)).LogTicket(stream);
    // If hexadecimal output were still on, 26 would print as 1A. The padded 7 shows that the
    // caller's fill character has survived as well.
    stream << ' ' << 26 << ' ' << std::setw(4) << 7;
    EXPECT_EQ("0x1A 26 ***7", stream.str());
}

TEST(ModuleStateTessolanTest, TextDependsOnTheModuleType)
{
    std::vector<uint8_t> jog = WithTicket(Notification(), 0x1A);
    // 0xFD is -3 as a signed byte.
    jog[37] = 0xFD;
    EXPECT_EQ("TICKET 0x1A Dial -3 brake off", Text(Read(jog)));
    jog[37] = 2;
    jog[38] = 0x01;
    // The blank behind "on" gives both brake texts the same width.
    EXPECT_EQ("TICKET 0x1A Dial 2 brake on ", Text(Read(jog)));

    std::vector<uint8_t> lever = WithTicket(Notification(), 7);
    // Type 3 is the T-bar, whose text shows the lever instead of the dial.
    lever[1] = 3;
    lever[36] = 200;
    EXPECT_EQ("TICKET 0x07 Lever 200", Text(Read(lever)));

    std::vector<uint8_t> keys = WithTicket(Notification(), 5);
    keys[1] = 5;
    for (std::size_t key = 0; key < 10; ++key)
        keys[4 + key] = 1;
    keys[4] = 2;
    keys[5] = 3;
    keys[6] = 4;
    keys[7] = 0;
    keys[8] = 9;
    // One character for each of the 32 slots: 2, 3 and 4 print as P, H and R, 0 and 1 as a blank,
    // and 9, which has no letter, as a tilde. The ten slots set above give "PHR ~" and five
    // blanks; the 22 untouched slots add 22 more.
    EXPECT_EQ("TICKET 0x05 PHR ~     " + std::string(22, ' '), Text(Read(keys)));
}
