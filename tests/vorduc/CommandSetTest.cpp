// The packets of the command classes, byte for byte, and their answers.
#include "ModuleFixture.h"

#include "vorduc/Flash.h"
#include "vorduc/Led.h"
#include "vorduc/Oled.h"
#include "vorduc/OledRaw.h"
#include "vorduc/System.h"

#include <gmock/gmock.h>

#include <numeric>
#include <sstream>

namespace Oru::Testing {
namespace {

using DevireController::Vorduc::Flash;
using DevireController::Vorduc::Led;
using DevireController::Vorduc::Oled;
using DevireController::Vorduc::OledRaw;
using DevireController::Vorduc::System;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using CommandSetTest = ModuleFixture;
using Bytes = FakeModuleUsb::Bytes;

// Drives the LED, display, system, flash and raw display commands of a module and compares the
// packets they leave in a fake USB device. The module tests build the module with Make, call one
// command object, then read the packets back through usb->Sent(). A packet starts with a command
// byte, a sub-command byte and a length byte, followed by the payload with multi-byte numbers low
// byte first. Tests that need a particular answer queue it first, usually with autoAnswer off. The
// last tests need no module: they check the name tables and the text made from raw packets.
TEST_F(CommandSetTest, LedGroupsCarryTheirColours)
{
    Module& m = Make();
    m._led.Set(0, 1, 2, 3);
    m._led.Set(32, Led::Color::Cyan);
    m._led.SendAll();
    const auto sent = usb->Sent();
    ASSERT_EQ(4u, sent.size());
    // Three colour bytes per LED give groups of 8, 12, 12 and 1 LEDs, so LED 32 is alone in group
    // 3.
    const unsigned lengths[] = {24, 36, 36, 3};
    for (uint8_t g = 0; g < 4; ++g) {
        EXPECT_EQ(3 + lengths[g], sent[g].size());
        EXPECT_EQ(0, sent[g][0]);
        EXPECT_EQ(g, sent[g][1]);
        EXPECT_EQ(lengths[g], sent[g][2]);
    }
    EXPECT_THAT(std::vector<uint8_t>(sent[0].begin() + 3, sent[0].begin() + 6), ElementsAre(1, 2, 3));
    EXPECT_THAT(std::vector<uint8_t>(sent[3].begin() + 3, sent[3].end()), ElementsAre(0, 255, 255));
    usb->ClearSent();
    // SendAll also clears the modified marks, so nothing is left to send here.
    m._led.SendModified();
    EXPECT_EQ(0, usb->SendCount());
}

TEST_F(CommandSetTest, AnUnchangedLedSendsNothing)
{
    Module& m = Make();
    m._led.SendAll();
    // The LED is already black, so setting it to black must not mark its group.
    m._led.Set(9, Led::Color::Black);
    usb->ClearSent();
    m._led.SendModified();
    EXPECT_EQ(0, usb->SendCount());
    m._led.Set(9, Led::Color::Red);
    m._led.SendModified();
    const auto sent = usb->Sent();
    ASSERT_EQ(1u, sent.size());
    // LED 9 is the second LED of group 1, because group 0 holds LEDs 0 to 7. Its red byte
    // therefore follows the 3 header bytes and the 3 bytes of LED 8.
    EXPECT_EQ(1, sent[0][1]);
    EXPECT_EQ(255, sent[0][3 + 3]);
}

TEST_F(CommandSetTest, LedColoursReadBack)
{
    Module& m = Make();
    m._led.Set(4, 1, 2, 3);
    // A colour of 1, 2, 3 reads back as Black by name, while GetRgb keeps the exact parts with red
    // in the lowest byte: 0x030201.
    EXPECT_EQ(Led::Color::Black, m._led.Get(4));
    EXPECT_EQ(1 + 2 * 0x100 + 3 * 0x10000, m._led.GetRgb(4));
    m._led.Set(4, Led::Color::Magenta);
    EXPECT_EQ(Led::Color::Magenta, m._led.Get(4));
}

TEST_F(CommandSetTest, ATBarStartsWithTheMasterGroupOnly)
{
    Module& m = Make();
    m._led.Initialize(DevireController::Vorduc::ModuleType::C_TBar);
    // Initialize leaves just group 0 marked for this module type, so a single packet goes out
    // instead of four.
    m._led.SendModified();
    ASSERT_EQ(1, usb->SendCount());
    EXPECT_EQ(0, usb->Sent()[0][1]);
}

TEST_F(CommandSetTest, TheSameScreenTwiceSendsOneClearAndOneScreen)
{
    Module& m = Make();
    // A new module has a clear pending. Sending it now makes the clear expected below the one
    // caused by SetScreen.
    m._oled.SendModified();
    usb->ClearSent();
    m._oled.SetScreen(7);
    m._oled.SetScreen(7);
    m._oled.SendModified();
    EXPECT_THAT(usb->Sent(), ElementsAre(Bytes{1, 7, 2, 0}, Bytes{1, 0, 1, 7}));
}

TEST_F(CommandSetTest, IconsGoOutAfterTheInitialClear)
{
    Module& m = Make();
    m._oled.SetIcon(1, 0x0102);
    m._oled.SendModified();
    const auto sent = usb->Sent();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ((Bytes{1, 7, 2, 0}), sent[0]);
    ASSERT_EQ(43u, sent[1].size());
    // The payload holds two bytes per icon, low byte first: icon 0 is 0, 0 and icon 1 is 2, 1 for
    // 0x0102.
    EXPECT_THAT(std::vector<uint8_t>(sent[1].begin(), sent[1].begin() + 7), ElementsAre(1, 5, 40, 0, 0, 2, 1));
    usb->ClearSent();
    // The same icon number again is no change, so no packet follows.
    m._oled.SetIcon(1, 0x0102);
    m._oled.SendModified();
    EXPECT_EQ(0, usb->SendCount());
}

TEST_F(CommandSetTest, AnIconInScreenModeReturnsToIconsWithAClear)
{
    Module& m = Make();
    m._oled.SetScreen(3);
    m._oled.SendModified();
    usb->ClearSent();
    // Leaving screen mode marks both the clear and the icons, even for icon number 0.
    m._oled.SetIcon(0, 0);
    EXPECT_EQ(Oled::ClearModified | Oled::IconsModified, m._oled.GetModified());
    m._oled.SetBarValue(9);
    m._oled.SendModified();
    EXPECT_EQ(3u, usb->Sent().size());
    // The bar value takes the second place, between the clear and the icons.
    EXPECT_EQ((Bytes{1, 4, 1, 9}), usb->Sent()[1]);
}

TEST_F(CommandSetTest, TextsUpTo59CharactersGoWhole)
{
    Module& m = Make();
    m._system.Send(6, 2, std::string(59, 'a'));
    // With 60 characters the payload is 61 bytes: the text and a closing zero. The last 'b' is at
    // 3 + 59 = 62 and the zero at 63, which fills the 64-byte packet. The 59-character text above
    // goes without a zero, as 3 + 59 = 62 bytes.
    m._system.Send(6, 2, std::string(60, 'b'));
    const auto sent = usb->Sent();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(62u, sent[0].size());
    EXPECT_EQ(0x3B, sent[0][2]);
    ASSERT_EQ(64u, sent[1].size());
    EXPECT_EQ(0x3D, sent[1][2]);
    EXPECT_EQ('b', sent[1][62]);
    EXPECT_EQ(0, sent[1][63]);
}

TEST_F(CommandSetTest, SystemRequests)
{
    Module& m = Make();
    // The values differ in each byte so that a swap shows: 0x0102 must go out as 2, 1 and 0x0405
    // as 5, 4, each followed by its span.
    System::Debounce d{0x0102, 3, 0x0405, 6};
    System::Prescale p{7, 8, 9};
    m._system.SetDebounceParam(d, false);
    m._system.SetPrescaleParam(p);
    m._system.SetStartMode(2);
    m._system.StartStateNotifications(20, 2);
    m._system.SendNoWait(8, 1, 1);
    EXPECT_THAT(usb->Sent(), ElementsAre(Bytes{6, 0, 7, 2, 1, 3, 5, 4, 6, 1}, Bytes{6, 1, 3, 7, 8, 9},
                                         Bytes{6, 5, 1, 2}, Bytes{6, 3, 2, 20, 0}, Bytes{8, 1, 0}));
}

TEST_F(CommandSetTest, DebounceIsReadOnlyFromAnAnswerOfSixBytes)
{
    Module& m = Make();
    usb->autoAnswer = false;
    System::Debounce d{1, 1, 1, 1};
    // Six payload bytes: jog time 0x0010, jog span 2, lever time 0x0020, lever span 3. The result
    // of 9 counts the three header bytes too.
    usb->Queue(Bytes{6, 6, 6, 0x10, 0, 2, 0x20, 0, 3});
    EXPECT_EQ(9, m._system.ReadDebounce(d));
    EXPECT_EQ(0x10, d.debounceTimeJog);
    EXPECT_EQ(3, d.debounceSpanLever);
    // A two-byte payload still returns its full size of 5, but the structure must keep its earlier
    // values. The return value alone does not tell whether d was filled.
    usb->Queue(Bytes{6, 6, 2, 0xAA, 0x55});
    EXPECT_EQ(5, m._system.ReadDebounce(d));
    EXPECT_EQ(0x10, d.debounceTimeJog);
}

TEST_F(CommandSetTest, FlashWriteOf4096BytesIs75Blocks)
{
    Module& m = Make();
    std::vector<uint8_t> data(4096);
    // The values wrap after 255. Blocks of 55 bytes do not line up with that period, so a
    // misplaced block shows in the final comparison.
    std::iota(data.begin(), data.end(), 0);
    EXPECT_EQ(4096, Flash(m).Write(5, 0, data.data(), 4096));
    const auto sent = usb->Sent();
    // A block carries 4 address bytes and up to 55 data bytes, hence the length 0x3B. After 74
    // blocks 4070 bytes (0x0FE6) are written, and the last one carries the other 26: length 30
    // (0x1E), packet size 33.
    ASSERT_EQ(75u, sent.size());
    EXPECT_THAT(std::vector<uint8_t>(sent.front().begin(), sent.front().begin() + 7),
                ElementsAre(5, 0, 0x3B, 5, 0, 0, 0));
    EXPECT_THAT(std::vector<uint8_t>(sent.back().begin(), sent.back().begin() + 7),
                ElementsAre(5, 0, 0x1E, 5, 0, 0xE6, 0x0F));
    EXPECT_EQ(33u, sent.back().size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), usb->flash.begin() + 5 * 4096));
}

TEST_F(CommandSetTest, FlashReadOf4096BytesIs69BlocksFromTheFlash)
{
    Module& m = Make();
    for (std::size_t i = 0; i < 4096; ++i)
        usb->flash[5 * 4096 + i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> out;
    // The vector is passed empty, and 4096 bytes are taken from it below, so Read has to size it.
    EXPECT_EQ(4096, Flash(m).Read(out, 0, 5, 0, 4096));
    const auto sent = usb->Sent();
    std::vector<Bytes> reads;
    // Read also sends packets that are not block requests, such as the one stopping notifications,
    // so only the read requests are counted.
    for (const auto& r : sent)
        if (r[0] == 5 && r[1] == 3)
            reads.push_back(r);
    ASSERT_EQ(69u, reads.size());
    // Blocks hold 60 bytes: 68 of them reach position 4080 (0x0FF0), and the last asks for the
    // remaining 16.
    EXPECT_EQ((Bytes{5, 3, 5, 5, 0, 0xF0, 0x0F, 0x10}), reads.back());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), usb->flash.begin() + 5 * 4096));
    EXPECT_TRUE(Flash(m).VerifyData(5, out.data(), 4096));
    // One flipped bit must be enough to fail, and the printed offset must name this byte.
    out[100] ^= 1;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(Flash(m).VerifyData(5, out.data(), 4096));
    EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("<> offset 100 is "));
}

// Catches a block answer overwritten by what a block callback asks through the same object.
TEST_F(CommandSetTest, ABlockCallbackMayUseTheSameFlash)
{
    Module& m = Make();
    for (std::size_t i = 0; i < 4096; ++i)
        usb->flash[5 * 4096 + i] = static_cast<uint8_t>(i * 7);
    Flash flash(m);
    std::vector<uint8_t> out(300);
    std::vector<uint16_t> positions;
    const int received = flash.Read(5, 0, 300, [&](uint16_t position, const std::vector<uint8_t>& answer) {
        // These two calls run before the answer is used. If they shared its storage, the bytes
        // copied below would be wrong. The write goes to sector 6, so the sector being read stays
        // unchanged.
        EXPECT_EQ(0x1234, flash.GetCrc(9));
        const uint8_t data[4] = {};
        EXPECT_EQ(4, flash.WriteBlock(6, position, data, 4));
        positions.push_back(position);
        // The answer still has its 3 header bytes, while the position counts data bytes from the
        // start of the sector.
        std::copy(answer.begin() + 3, answer.end(), out.begin() + position);
        return true;
    });
    EXPECT_EQ(300, received);
    // 300 bytes make five blocks of 60, and the total returned counts data without headers.
    EXPECT_THAT(positions, ElementsAre(0, 60, 120, 180, 240));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), usb->flash.begin() + 5 * 4096));
}

TEST_F(CommandSetTest, FlashReadBeginsByStoppingNotificationsAndFlushing)
{
    Module& m = Make();
    // With a length of 0 no block is requested, so the stop packet is the last one sent.
    Flash(m).Read(5, 0, 0, [](uint16_t, const std::vector<uint8_t>&) { return true; });
    const auto sent = usb->Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ((Bytes{6, 4, 0}), sent.back());
}

TEST_F(CommandSetTest, AWrongWriteAcknowledgementGivesZero)
{
    Module& m = Make();
    usb->autoAnswer = false;
    // The second payload byte is wrong, so WriteBlock must return 0 instead of the 4 bytes it was
    // given.
    usb->Queue(Bytes{5, 0, 2, 0xAA, 0x56});
    const uint8_t data[4] = {};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0, Flash(m).WriteBlock(1, 0, data, 4));
    EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("Flash::Write 1:0unknown"));
}

TEST_F(CommandSetTest, EraseChecksItsAcknowledgement)
{
    Module& m = Make();
    // On success the result is the size of the request, 3 header and 3 payload bytes, not a number
    // of sectors.
    EXPECT_EQ(6, Flash(m).Erase(2, 3));
    EXPECT_EQ((Bytes{5, 1, 3, 2, 0, 3}), usb->Sent().back());
    usb->autoAnswer = false;
    usb->Queue(Bytes{5, 1, 2, 0xAA, 0});
    EXPECT_EQ(0, Flash(m).Erase(2, 3));
}

TEST_F(CommandSetTest, CrcSkipsNotificationsAndBusyAnswers)
{
    Module& m = Make();
    usb->Queue(FakeModuleUsb::Notification(1));
    usb->busyCrcAnswers = 2;
    ::testing::internal::CaptureStdout();
    const uint16_t crc = Flash(m).GetCrc(9);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(0x1234, crc);
    EXPECT_THAT(output, HasSubstr(" KeyNotification"));
    // Each of the two busy answers costs a new request, and the third request gets the CRC. The
    // notification is printed and skipped without costing one.
    EXPECT_EQ(3u, usb->Sent().size());
}

TEST_F(CommandSetTest, CrcIsZeroAfterTenPassesWithoutOne)
{
    Module& m = Make();
    usb->autoAnswer = false;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0, Flash(m).GetCrc(9));
    const std::string output = ::testing::internal::GetCapturedStdout();
    // Passes are counted from 0, so the tenth and last reports 9/10.
    EXPECT_THAT(output, HasSubstr(" sector: 9 ReadAck failed -7 bytes, retry 9/10"));
}

TEST_F(CommandSetTest, RawOledBytesAreSentWithoutAnAnswer)
{
    Module& m = Make();
    const uint8_t bytes[] = {0xAF, 0x12};
    // The result counts the 3 header bytes as well as the 2 data bytes.
    EXPECT_EQ(5, OledRaw(m).SendControlBytes(bytes, 2));
    EXPECT_EQ((Bytes{2, 0, 2, 0xAF, 0x12}), usb->Sent().back());
}

TEST(CommandNames, TablesAndTheirFallbacks)
{
    // Numbers without a name give an empty text in four classes but "unknown" in System. For Oled,
    // 3 is a gap inside the table, since 7 has a name.
    EXPECT_STREQ("Read", Flash::GetSubCommandName(3));
    EXPECT_STREQ("", Flash::GetSubCommandName(4));
    EXPECT_STREQ("JogDial", Led::GetSubCommandName(3));
    EXPECT_STREQ("", Led::GetSubCommandName(4));
    EXPECT_STREQ("Clear", Oled::GetSubCommandName(7));
    EXPECT_STREQ("", Oled::GetSubCommandName(3));
    EXPECT_STREQ("Reset", OledRaw::GetSubCommandName(2));
    EXPECT_STREQ("", OledRaw::GetSubCommandName(3));
    EXPECT_STREQ("ReadDisplayParam", System::GetParamName(8));
    EXPECT_STREQ("unknown", System::GetParamName(9));
    EXPECT_STREQ("On", System::GetBrakeName(1));
    EXPECT_STREQ("unknown", System::GetBrakeName(2));
}

TEST(CommandTraces, RequestsReadAsOneLine)
{
    // A request packet and the exact text expected for it.
    struct Case
    {
        Bytes packet;
        const char* text;
    };
    const Case cases[] = {
        {{5, 0, 59, 5, 0, 0x10, 0}, "Flash::Write(5:16, 55)"},
        {{5, 3, 5, 5, 0, 0xF0, 0x0F, 0x10}, "Flash::Read(5:4080, 16)"},
        {{5, 1, 3, 2, 0, 3}, "Flash::Erase(2, 3)"},
        {{1, 7, 2, 0xAB}, "Oled::WriteClear(0x0)"},
        {{1, 0, 1, 4}, "Oled::WriteFullScreen(4)"},
        {{6, 3, 2, 0xFF, 0xFF}, "System::SetKeyboardInterval Stop()"},
        {{6, 3, 2, 20, 0}, "System::SetKeyboardInterval Start(20)"},
        {{6, 0, 7, 2, 1, 3, 5, 4, 6, 1}, "System::SetDebounceParam jog(258, 3) lever(1029, 6)"},
        {{6, 1, 3, 7, 8, 9}, "System::SetPrescaleParam(7, 8, 9)"},
        {{8, 1, 0}, "Brake On"},
        {{2, 2, 0}, "OledRaw::Reset()"},
    };
    for (const Case& c : cases) {
        // Log gets a bare pointer without a length, so the packet is padded to a full 64-byte
        // report.
        Bytes report(64, 0);
        std::copy(c.packet.begin(), c.packet.end(), report.begin());
        std::ostringstream os;
        // The first class that recognises the packet ends the chain. Classes asked before it must
        // return false and write nothing, or their text would spoil the comparison below.
        EXPECT_TRUE(System::Log(os, false, report.data()) || Led::Log(os, false, report.data()) ||
                    Oled::Log(os, false, report.data()) || Flash::Log(os, false, report.data()) ||
                    OledRaw::Log(os, false, report.data()));
        EXPECT_EQ(c.text, os.str());
    }
}

TEST(CommandTraces, StateLine)
{
    Bytes state = FakeModuleUsb::Notification(0, 40, -3);
    state[1] = 2;
    // Button bytes start at offset 4. Index 4 is shown as button 5 at position 12, with its value
    // in hexadecimal.
    state[4 + 4] = 3;
    state[62] = 9;
    std::ostringstream os;
    System::PrintState(os, state);
    EXPECT_EQ("module 2 position 12 button 5 0x3 tbar 40 jog -3 error 9\n", os.str());
}

} // namespace
} // namespace Oru::Testing
