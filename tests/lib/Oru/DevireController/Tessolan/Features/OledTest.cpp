// The protocol-backed OLED feature: the order and bytes of its reports, the icons offset, full screen and change marks.
#include "Oru/DevireController/Tessolan/Features/Oled.h"

#include "Oru/Wy/Core/Exception.h"

#include "support/RecordingProtocol.h"
#include "support/HexBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

using Oru::DevireController::Tessolan::Features::Oled;
using Oru::Testing::RecordingProtocol;
using Oru::Testing::RepeatPair;
using Oru::Testing::ToHex;
using PreCondition = Oru::Wy::Core::Exception::PreCondition;
using Sent = std::vector<std::string>;

namespace {

const std::string Clear = "01 07 02 00 00";
const std::string DefaultContrast = "06 02 01 80";
const std::string EmptyBar = "01 04 01 00";

// The icons report of `slotCount` slots, all carrying `id`.
std::string Icons(int slotCount, const std::string& id = "00 00")
{
    std::string text = "01 05 " + ToHex({static_cast<uint8_t>(2 * slotCount)});
    for (int slot = 0; slot < slotCount; ++slot)
        text += " " + id;
    return text;
}

class OledTest : public ::testing::Test
{
protected:
    // One write pass with its futures waited for; the reports started, as hexadecimal text.
    Sent Pass(Oled& oled)
    {
        return Run([&](std::vector<std::future<void>>& futures) { oled.WriteModified(protocol, futures); });
    }

    Sent Run(const std::function<void(std::vector<std::future<void>>&)>& write)
    {
        protocol.ClearSent();
        std::vector<std::future<void>> futures;
        write(futures);
        for (auto& future : futures)
            future.get();
        Sent sent;
        for (const auto& report : protocol.Sent())
            sent.push_back(ToHex(report));
        return sent;
    }

    static bool AllClear(const Oled& oled)
    {
        return !oled.IsDirty() && !oled.IsContrastDirty() && !oled.IsProgressDirty();
    }

    RecordingProtocol protocol;
};

} // namespace

TEST_F(OledTest, FirstPassOfEachDisplay)
{
    const struct
    {
        uint16_t slotCount;
        uint16_t progressBar;
        std::size_t iconsLength;
    } cases[] = {{20, 0, 43}, {14, 0, 31}, {20, 1, 43}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slotCount);
        protocol.Reset();
        Oled oled(c.slotCount, c.progressBar);
        const Sent sent = Pass(oled);
        EXPECT_EQ((Sent{Clear, Icons(c.slotCount), DefaultContrast, EmptyBar}), sent);
        ASSERT_EQ(4u, sent.size());
        EXPECT_EQ(c.iconsLength, Oru::Testing::HexBytes(sent[1]).size());
        EXPECT_TRUE(AllClear(oled));
        EXPECT_EQ(1, protocol.ButtonChanges());
        for (const auto& request : protocol.Requests()) {
            EXPECT_EQ(100, request.timeoutMs);
            EXPECT_EQ(1, request.tries);
            EXPECT_FALSE(request.withReplyBuffer);
        }
        EXPECT_TRUE(Pass(oled).empty());
    }
}

TEST_F(OledTest, ChangedIconIsWrittenWithoutClear)
{
    Oled oled(20, 0);
    Pass(oled);
    oled.SetIcon(4, 48, 49);
    EXPECT_EQ((Sent{"01 05 28" + RepeatPair("00", 8) + " 30 00" + RepeatPair("00", 30)}), Pass(oled));
    EXPECT_TRUE(AllClear(oled));
}

TEST_F(OledTest, IconsOffsetIsAddedToEveryId)
{
    Oled oled(20, 0);
    oled.SetIconsOffset(2);
    oled.SetIcon(0, 48, 48);
    const Sent sent = Pass(oled);
    ASSERT_EQ(4u, sent.size());
    EXPECT_EQ("01 05 28 32 00" + RepeatPair("02 00", 19), sent[1]);
    EXPECT_EQ(48, oled.GetIcon(0));
}

// The 16-bit sum of id and offset wraps and travels low byte first.
TEST_F(OledTest, IconIdsAreSixteenBitLittleEndian)
{
    Oled oled(14, 0);
    oled.SetIconsOffset(0x0100);
    oled.SetIcon(0, 0x0234, 0);
    oled.SetIcon(1, 0xFF00, 0);
    const Sent sent = Pass(oled);
    ASSERT_EQ(4u, sent.size());
    EXPECT_EQ("01 05 1C 34 03 00 00" + RepeatPair("00 01", 12), sent[1]);
}

TEST_F(OledTest, FullScreenAndBack)
{
    Oled lever(20, 1);
    Pass(lever);
    lever.ShowFullscreen(3);
    EXPECT_EQ(Sent{"01 00 01 03"}, Pass(lever));
    EXPECT_TRUE(AllClear(lever));
    lever.HideFullscreen();
    EXPECT_EQ((Sent{Clear, Icons(20), EmptyBar}), Pass(lever));

    // Without a progress bar the way back has no bar command.
    Oled plain(20, 0);
    Pass(plain);
    plain.ShowFullscreen(7);
    EXPECT_EQ(Sent{"01 00 01 07"}, Pass(plain));
    plain.HideFullscreen();
    EXPECT_EQ((Sent{Clear, Icons(20)}), Pass(plain));
}

TEST_F(OledTest, ContrastAndProgressBar)
{
    Oled lever(20, 1);
    Pass(lever);
    lever.SetMaxContrast();
    lever.SetProgress(0x9A);
    lever.SetProgressDirty(true);
    EXPECT_EQ((Sent{"06 02 01 FF", "01 04 01 9A"}), Pass(lever));
    // A bar report does not count as a button change.
    EXPECT_EQ(1, protocol.ButtonChanges());
}

// An unacknowledged part is written again on the next pass; -12 and an acknowledgement are not.
TEST_F(OledTest, UnacknowledgedPartsAreRepeated)
{
    const struct
    {
        int result;
        bool repeated;
    } cases[] = {{4, false}, {-12, false}, {-7, true}, {-4, true}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        Oled oled(20, 1);
        protocol.Reset();
        Pass(oled);
        protocol.OnRequest(0x06, 0x02, {c.result, 4});
        protocol.OnRequest(0x01, 0x04, {c.result, 4});
        oled.SetContrast(1);
        oled.SetProgressDirty(true);
        EXPECT_EQ((Sent{"06 02 01 01", EmptyBar}), Pass(oled));
        EXPECT_EQ(c.repeated, oled.IsContrastDirty());
        EXPECT_EQ(c.repeated, oled.IsProgressDirty());
        EXPECT_EQ(c.repeated ? (Sent{"06 02 01 01", EmptyBar}) : Sent{}, Pass(oled));
        EXPECT_TRUE(Pass(oled).empty());
    }
}

TEST_F(OledTest, UnacknowledgedIconsAreRepeatedWithoutAnotherClear)
{
    Oled oled(20, 0);
    protocol.OnRequest(0x01, 0x05, {-7, 43});
    Pass(oled);
    EXPECT_TRUE(oled.IsDirty());
    EXPECT_EQ(Sent{Icons(20)}, Pass(oled));
    EXPECT_TRUE(AllClear(oled));
}

TEST_F(OledTest, UnacknowledgedFullScreenIsRepeated)
{
    Oled oled(20, 0);
    Pass(oled);
    protocol.OnRequest(0x01, 0x00, {-7, 4});
    oled.ShowFullscreen(1);
    EXPECT_EQ(Sent{"01 00 01 01"}, Pass(oled));
    EXPECT_EQ(Sent{"01 00 01 01"}, Pass(oled));
    EXPECT_TRUE(Pass(oled).empty());
}

TEST_F(OledTest, FailedTransactionReachesTheWaiter)
{
    Oled oled(20, 0);
    protocol.OnRequest(0x06, 0x02, {RecordingProtocol::Throws});
    std::vector<std::future<void>> futures;
    oled.WriteModified(protocol, futures);
    ASSERT_EQ(4u, futures.size());
    futures[0].get();
    futures[1].get();
    EXPECT_THROW(futures[2].get(), std::runtime_error);
}

TEST_F(OledTest, SwitchToEqualAlternateIconsSendsNothing)
{
    Oled oled(20, 0);
    oled.SetIcon(0, 48, 48);
    Pass(oled);
    oled.ShowAlternateIcons(true);
    EXPECT_TRUE(Pass(oled).empty());
}

// A blink switch sends the other id set without a button-change report.
TEST_F(OledTest, BlinkSwitchSendsTheAlternateIds)
{
    Oled oled(20, 0);
    oled.SetIcon(1, 48, 88);
    Pass(oled);
    const int changes = protocol.ButtonChanges();
    oled.ShowAlternateIcons(true);
    EXPECT_EQ((Sent{"01 05 28 00 00 58 00" + RepeatPair("00", 36)}), Pass(oled));
    EXPECT_EQ(changes, protocol.ButtonChanges());
    EXPECT_TRUE(AllClear(oled));
    oled.ShowAlternateIcons(false);
    EXPECT_EQ((Sent{"01 05 28 00 00 30 00" + RepeatPair("00", 36)}), Pass(oled));
}

// An icon change made together with a blink switch is written once more on the next pass.
TEST_F(OledTest, IconChangeWithABlinkSwitchIsSentTwice)
{
    Oled oled(20, 0);
    oled.SetIcon(1, 48, 88);
    Pass(oled);
    oled.SetIcon(2, 42, 42);
    oled.ShowAlternateIcons(true);
    const std::string alternate = "01 05 28 00 00 58 00 2A 00" + RepeatPair("00", 34);
    EXPECT_EQ(Sent{alternate}, Pass(oled));
    EXPECT_EQ(Sent{alternate}, Pass(oled));
    EXPECT_TRUE(Pass(oled).empty());
}

// Only the icon write clears a pending switch, so the full-screen command goes out on every pass meanwhile.
TEST_F(OledTest, PendingSwitchDuringFullScreenRepeatsTheFullScreenCommand)
{
    Oled oled(20, 0);
    oled.SetIcon(0, 48, 49);
    Pass(oled);
    oled.ShowFullscreen(2);
    oled.ShowAlternateIcons(true);
    EXPECT_EQ(Sent{"01 00 01 02"}, Pass(oled));
    EXPECT_EQ(Sent{"01 00 01 02"}, Pass(oled));
    oled.HideFullscreen();
    // The switch is still pending, so the icon write after the clear is a
    // blink-only one and leaves the mark the clear set: the icons follow once more.
    const std::string alternate = "01 05 28 31 00" + RepeatPair("00", 38);
    EXPECT_EQ((Sent{Clear, alternate}), Pass(oled));
    EXPECT_EQ(Sent{alternate}, Pass(oled));
    EXPECT_TRUE(AllClear(oled));
}

TEST_F(OledTest, WriteSendsOnlyFullScreenAndClear)
{
    Oled oled(20, 0);
    EXPECT_TRUE(Run([&](auto& futures) { oled.Write(protocol, 4, 1, futures); }).empty());
    // The dropped write still consumed the mark.
    EXPECT_FALSE(oled.IsDirty());
    EXPECT_TRUE(Run([&](auto& futures) { oled.Clear(protocol, futures); }).empty());
    oled.SetDirty(true);
    EXPECT_EQ(Sent{Clear}, Run([&](auto& futures) { oled.Clear(protocol, futures); }));
    oled.SetDirty(true);
    EXPECT_EQ(Sent{"01 00 01 FF"}, Run([&](auto& futures) { oled.WriteFullscreen(protocol, futures); }));
    EXPECT_TRUE(Run([&](auto& futures) { oled.WriteIcons(protocol, futures); }).empty());
    EXPECT_TRUE(Run([&](auto& futures) { oled.WriteContrast(protocol, futures); }).size() == 1);
    EXPECT_TRUE(Run([&](auto& futures) { oled.WriteContrast(protocol, futures); }).empty());
}

// Only 20 slots fit in one report: more is refused before anything is sent or cleared.
TEST_F(OledTest, MoreThanTwentySlotsAreRefused)
{
    const struct
    {
        uint16_t slotCount;
        const char* message;
    } cases[] = {{21, "PreCondition count <= capacity"}, {30, "PreCondition count <= capacity"},
                 {31, "PreCondition len <= Capacity"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slotCount);
        Oled oled(c.slotCount, 0);
        for (const bool viaPass : {false, true}) {
            try {
                Run([&](auto& futures) {
                    if (viaPass)
                        oled.WriteModified(protocol, futures);
                    else
                        oled.WriteIcons(protocol, futures);
                });
                ADD_FAILURE() << "no exception";
            } catch (const PreCondition& e) {
                EXPECT_STREQ(c.message, e.what());
            }
            EXPECT_TRUE(protocol.Sent().empty());
            EXPECT_TRUE(oled.IsDirty());
        }
    }
}
