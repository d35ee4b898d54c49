// The protocol-backed LED feature: groups per module type, index mapping, the LED reports and their change marks.
#include "Oru/DevireController/Tessolan/Features/Leds.h"

#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/Features/FeaturesVisitor.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/Wy/Core/Exception.h"

#include "support/HexBytes.h"
#include "support/RecordingProtocol.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Oru::DevireController;
using Oru::DevireController::Features::ColorRgb;
using Oru::DevireController::Features::SystemPalette;
using Oru::DevireController::Tessolan::Features::Leds;
using Oru::Testing::HexBytes;
using Oru::Testing::RecordingProtocol;
using Oru::Testing::RepeatPair;
using Oru::Testing::ToHex;

namespace {

// Red uses only the first colour byte and Blue only the third, so an expected report shows the
// channel order as well as the LED: "D2 00 00" against "00 00 C8".
constexpr ColorRgb Red{0xD2, 0x00, 0x00};
constexpr ColorRgb Blue{0x00, 0x00, 0xC8};
constexpr ColorRgb Black{0, 0, 0};

// One write pass of the feature with its futures waited for; the reports started, as hexadecimal text.
std::vector<std::string> Pass(Leds& leds, RecordingProtocol& protocol)
{
    // Drops the reports of earlier passes so the result holds this pass only. The count of button
    // changes is not reset by this, and tests compare it across passes.
    protocol.ClearSent();
    std::vector<std::future<void>> futures;
    leds.WriteModified(protocol, futures);
    // get() rethrows an exception stored in the future, so a test that expects a failed
    // transaction collects its futures itself instead of calling this helper.
    for (auto& future : futures)
        future.get();
    std::vector<std::string> sent;
    for (const auto& report : protocol.Sent())
        sent.push_back(ToHex(report));
    return sent;
}

// The LED report of a group with `count` black LEDs.
std::string BlackGroup(const std::string& header, int count)
{
    // Each LED takes three colour bytes, and the third header byte is that length: 5 LEDs give 15
    // bytes, or 0F, and 7 LEDs give 21, or 15 in hexadecimal. RepeatPair puts a space before each
    // pair, so the header needs none at its end.
    return header + RepeatPair("00", 3 * count);
}

// The expected split of one module type. `count` is the sum of the three group sizes; working
// group 2 has no field because the test expects it to be empty for each listed type.
struct TypeCase
{
    ModuleType type;
    int count;
    int master;
    int workingGroup1;
    int jog;
    std::vector<std::string> firstPass;
};

} // namespace

// Each type's LEDs split into its groups, and the first pass writes every group that has LEDs.
TEST(LedsTest, GroupsAndFirstWriteOfEveryModuleType)
{
    const TypeCase cases[] = {
        {ModuleType::A_10Buttons, 15, 5, 10, 0, {BlackGroup("00 00 0F", 5), BlackGroup("00 01 1E", 10)}},
        {ModuleType::G_10ButtonsV2, 15, 5, 10, 0, {BlackGroup("00 00 0F", 5), BlackGroup("00 01 1E", 10)}},
        {ModuleType::B_7Buttons, 12, 5, 7, 0, {BlackGroup("00 00 0F", 5), BlackGroup("00 01 15", 7)}},
        {ModuleType::C_TBar, 5, 5, 0, 0, {BlackGroup("00 00 0F", 5)}},
        {ModuleType::D_Jog, 1, 0, 0, 1, {BlackGroup("00 03 03", 1)}},
        {ModuleType::E_10Buttons, 10, 0, 10, 0, {BlackGroup("00 01 1E", 10)}},
        {ModuleType::F_4Buttons, 10, 0, 10, 0, {BlackGroup("00 01 1E", 10)}},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(ModuleTypeHelper::ToString(c.type));
        RecordingProtocol protocol;
        Leds leds(SystemPalette::GetInstance(), c.type);
        EXPECT_EQ(c.type, leds.GetType());
        EXPECT_EQ(c.count, leds.GetCount());
        EXPECT_EQ(c.count, Leds::GetCount(c.type));
        EXPECT_EQ(c.master, leds.GetMasterColorsCount());
        EXPECT_EQ(c.workingGroup1, leds.GetWorkingGroup1ColorsCount());
        EXPECT_EQ(0, leds.GetWorkingGroup2ColorsCount());
        EXPECT_EQ(c.jog, leds.GetJogColorsCount());
        // The colour arrays have a fixed size whatever the type uses. D_Jog has no master LEDs but
        // still gets 8 master entries, so a loop over the LEDs must use the counts and not the
        // array sizes.
        EXPECT_EQ(8u, leds.GetMasterColors().size());
        EXPECT_EQ(12u, leds.GetWorkingGroup1Colors().size());
        EXPECT_EQ(12u, leds.GetWorkingGroup2AlternateColors().size());
        EXPECT_EQ(1u, leds.GetJogAlternateColors().size());
        // A new feature starts with its groups marked as changed. This is why the first pass sends
        // black groups although no colour was set.
        EXPECT_TRUE(leds.IsDirty());

        EXPECT_EQ(c.firstPass, Pass(leds, protocol));
        EXPECT_FALSE(leds.IsDirty());
        // Each group report written for a colour change counts as one button change, so type A
        // gives two and type C one.
        EXPECT_EQ(static_cast<int>(c.firstPass.size()), protocol.ButtonChanges());
        // The protocol is asked for a single try. Repeating a report is left to the next write
        // pass, which finds the group still marked.
        for (const auto& request : protocol.Requests()) {
            EXPECT_EQ(100, request.timeoutMs);
            EXPECT_EQ(1, request.tries);
            EXPECT_FALSE(request.withReplyBuffer);
        }
        EXPECT_TRUE(Pass(leds, protocol).empty());
    }
}

TEST(LedsTest, TypeOutsideTheTableHasNoGroups)
{
    // A type without groups can be constructed: the count is 0, nothing is dirty, reads give black
    // and Set does nothing. Access to a particular group throws instead.
    Leds leds(SystemPalette::GetInstance(), ModuleType::None);
    EXPECT_EQ(0, leds.GetCount());
    EXPECT_FALSE(leds.IsDirty());
    EXPECT_EQ(Black, leds.GetColor(0));
    leds.Set(0, Red, Red);
    EXPECT_THROW(leds.GetMasterColors(), Oru::Wy::Core::Exception::PreCondition);
    EXPECT_THROW(leds.GetJogColorsCount(), Oru::Wy::Core::Exception::PreCondition);
    RecordingProtocol protocol;
    EXPECT_TRUE(Pass(leds, protocol).empty());
    // The static count throws for a type outside the table, unlike the member function above,
    // which adds up no groups and returns 0.
    EXPECT_THROW(Leds::GetCount(ModuleType::None), DevireControllerException);
}

// The groups are made once: a second Init must not append another set.
TEST(LedsTest, InitTwiceThrows)
{
    Leds leds(SystemPalette::GetInstance(), ModuleType::B_7Buttons);
    // The constructor has already made the groups of type B. Without the precondition the 15 LEDs
    // of type A would come on top of the 12, so the count is checked again afterwards.
    EXPECT_THROW(leds.Init(ModuleType::A_10Buttons), Oru::Wy::Core::Exception::PreCondition);
    EXPECT_EQ(12, leds.GetCount());
}

TEST(LedsTest, KeyIndexesWalkTheGroupsInOrder)
{
    Leds leds(SystemPalette::GetInstance(), ModuleType::A_10Buttons);
    // Keys 4 and 5 lie on either side of the group border: 4 is the last master LED and 5 the
    // first of working group 1. Key 14 is the last LED, at index 14 - 5 = 9 of that group.
    leds.Set(4, Red, Blue);
    leds.Set(5, Blue, Blue);
    leds.Set(14, Red, Red);
    EXPECT_EQ(Red, leds.GetMasterColors()[4]);
    EXPECT_EQ(Blue, leds.GetMasterAlternateColors()[4]);
    EXPECT_EQ(Blue, leds.GetWorkingGroup1Colors()[0]);
    EXPECT_EQ(Red, leds.GetWorkingGroup1AlternateColors()[9]);
    EXPECT_EQ(Red, leds.GetColor(4));
    EXPECT_EQ(Blue, leds.GetAlternateColor(4));
    EXPECT_EQ(Blue, leds.GetColor(5));
    // An LED blinks when its two colours differ. Key 4 has Red and Blue, while key 14 has Red
    // twice.
    EXPECT_TRUE(leds.IsBlinking(4));
    EXPECT_FALSE(leds.IsBlinking(14));

    // Type E has no master LEDs, so the walk skips that group and key 0 is already the first LED
    // of working group 1.
    Leds jog(SystemPalette::GetInstance(), ModuleType::E_10Buttons);
    jog.Set(0, Red, Red);
    EXPECT_EQ(Red, jog.GetWorkingGroup1Colors()[0]);
}

TEST(LedsTest, IndexesBeyondTheLedsAreIgnoredAndReadBlack)
{
    Leds leds(SystemPalette::GetInstance(), ModuleType::C_TBar);
    RecordingProtocol protocol;
    // This pass clears the starting marks. Without it IsDirty would be true anyway and could not
    // show whether Set had accepted an index.
    Pass(leds, protocol);
    // Index 5 is the first beyond the five LEDs of type C, yet it would still fit in the master
    // array of 8. The limit must come from the LED count.
    leds.Set(5, Red, Red);
    leds.Set(-1, Red, Red);
    EXPECT_FALSE(leds.IsDirty());
    EXPECT_EQ(Black, leds.GetColor(5));
    EXPECT_EQ(Black, leds.GetAlternateColor(5));
    EXPECT_EQ(Black, leds.GetColor(-1));
}

TEST(LedsTest, JogModuleWritesItsOneLed)
{
    Leds leds(SystemPalette::GetInstance(), ModuleType::D_Jog);
    RecordingProtocol protocol;
    Pass(leds, protocol);
    leds.Set(0, ColorRgb{1, 2, 3}, ColorRgb{1, 2, 3});
    EXPECT_TRUE(leds.IsJogDirty());
    EXPECT_FALSE(leds.IsMasterDirty());
    EXPECT_EQ(std::vector<std::string>{"00 03 03 01 02 03"}, Pass(leds, protocol));
}

// Only the changed group goes out, with only its LEDs in use.
TEST(LedsTest, SevenButtonModuleWritesOnlyTheChangedGroup)
{
    Leds leds(SystemPalette::GetInstance(), ModuleType::B_7Buttons);
    RecordingProtocol protocol;
    Pass(leds, protocol);
    const int changes = protocol.ButtonChanges();
    // Key 6 is index 1 of working group 1, after the five master keys, so its colour follows one
    // black LED in the report.
    leds.Set(6, Red, Red);
    EXPECT_TRUE(leds.IsWorkingGroup1Dirty());
    EXPECT_FALSE(leds.IsMasterDirty());
    const auto sent = Pass(leds, protocol);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("00 01 15 00 00 00 D2 00 00" + RepeatPair("00", 15), sent[0]);
    // The report is 3 header bytes plus 7 times 3 colour bytes. Sending the whole array of 12
    // would give 39 bytes instead.
    EXPECT_EQ(24u, HexBytes(sent[0]).size());
    EXPECT_EQ(changes + 1, protocol.ButtonChanges());
}

// A blink switch writes only the groups whose look changes, with the alternate colours and no button change.
TEST(LedsTest, BlinkSwitchWritesOnlyTheBlinkingGroup)
{
    Leds leds(SystemPalette::GetInstance(), ModuleType::A_10Buttons);
    RecordingProtocol protocol;
    // Only key 2 blinks, in the master group. Key 7 has a colour in working group 1 but looks the
    // same in both phases, so its group must stay silent on the switch.
    leds.Set(2, Red, Blue);
    leds.Set(7, Red, Red);
    Pass(leds, protocol);
    const int changes = protocol.ButtonChanges();

    leds.ShowAlternateColors(true);
    // The switch is held apart from the change mark: IsDirty stays false although the next pass
    // has a report to send.
    EXPECT_FALSE(leds.IsDirty());
    // The six zero bytes after the header are LEDs 0 and 1, then comes the alternate colour of LED
    // 2, then LEDs 3 and 4.
    EXPECT_EQ(std::vector<std::string>{"00 00 0F 00 00 00 00 00 00 00 00 C8" + RepeatPair("00", 6)},
              Pass(leds, protocol));
    EXPECT_EQ(changes, protocol.ButtonChanges());
    EXPECT_TRUE(Pass(leds, protocol).empty());

    leds.ShowAlternateColors(false);
    EXPECT_EQ(std::vector<std::string>{"00 00 0F 00 00 00 00 00 00 D2 00 00" + RepeatPair("00", 6)},
              Pass(leds, protocol));
}

TEST(LedsTest, BlinkSwitchWithoutBlinkingLedsWritesNothing)
{
    Leds leds(SystemPalette::GetInstance(), ModuleType::A_10Buttons);
    RecordingProtocol protocol;
    // SetAll with one colour leaves no LED with two different colours, so the switch changes the
    // look of no group.
    leds.SetAll(Red);
    Pass(leds, protocol);
    leds.ShowAlternateColors(true);
    EXPECT_TRUE(Pass(leds, protocol).empty());
}

// With both marks set the write clears only the change mark: the group goes out once more for the switch.
TEST(LedsTest, ChangeTogetherWithABlinkSwitchIsSentTwice)
{
    Leds leds(SystemPalette::GetInstance(), ModuleType::C_TBar);
    RecordingProtocol protocol;
    Pass(leds, protocol);
    leds.Set(0, Red, Blue);
    leds.ShowAlternateColors(true);
    // The first of the two reports already carries the alternate colour, so the second repeats the
    // same bytes. The third pass shows that both marks are gone by then.
    EXPECT_EQ(std::vector<std::string>{"00 00 0F 00 00 C8" + RepeatPair("00", 12)}, Pass(leds, protocol));
    EXPECT_EQ(std::vector<std::string>{"00 00 0F 00 00 C8" + RepeatPair("00", 12)}, Pass(leds, protocol));
    EXPECT_TRUE(Pass(leds, protocol).empty());
}

// An unacknowledged report is repeated on the next pass without limit; -12 and an acknowledgement are not.
TEST(LedsTest, AcknowledgementDecidesWhetherTheGroupIsWrittenAgain)
{
    const struct
    {
        int result;
        bool repeated;
    } cases[] = {
        {18, false},  // acknowledged: the report's length
        {-12, false}, // answered without a valid acknowledgement
        {-7, true},   // time-out
        {-4, true},   // device gone
        {-1, true},   // short write
        {17, true},   // fewer bytes than the report
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        Leds leds(SystemPalette::GetInstance(), ModuleType::C_TBar);
        RecordingProtocol protocol;
        // One scripted result serves all three passes below, so a group that fails each time keeps
        // being sent. The value 18 is the full report of type C: 3 header bytes and 15 colour
        // bytes.
        protocol.OnRequest(0x00, 0x00, {c.result});
        EXPECT_EQ(1u, Pass(leds, protocol).size());
        EXPECT_EQ(c.repeated, leds.IsDirty());
        EXPECT_EQ(c.repeated ? 1u : 0u, Pass(leds, protocol).size());
        EXPECT_EQ(c.repeated ? 1u : 0u, Pass(leds, protocol).size());
    }
}

TEST(LedsTest, FailedTransactionReachesTheWaiterAndRepeatsOnlyItsGroup)
{
    Leds leds(SystemPalette::GetInstance(), ModuleType::A_10Buttons);
    RecordingProtocol protocol;
    protocol.OnRequest(0x00, 0x00, {RecordingProtocol::Throws, 18});
    std::vector<std::future<void>> futures;
    leds.WriteModified(protocol, futures);
    ASSERT_EQ(2u, futures.size());
    // The futures follow the group order, master first. The exception stays in the future of its
    // own group, and the second can still be waited for normally.
    EXPECT_THROW(futures[0].get(), std::runtime_error);
    futures[1].get();
    // The mark was cleared when the packet started and nothing set it again.
    EXPECT_FALSE(leds.IsMasterDirty());
    EXPECT_FALSE(leds.IsWorkingGroup1Dirty());

    // The script is for working group 1 only: a time-out, then 33, the length of its 3 header and
    // 30 colour bytes. The master group goes on to the 18 left from its earlier script and is
    // acknowledged.
    protocol.OnRequest(0x00, 0x01, {-7, 33});
    leds.Set(0, Red, Red);
    leds.Set(5, Red, Red);
    EXPECT_EQ(2u, Pass(leds, protocol).size());
    EXPECT_FALSE(leds.IsMasterDirty());
    EXPECT_TRUE(leds.IsWorkingGroup1Dirty());
    const auto again = Pass(leds, protocol);
    ASSERT_EQ(1u, again.size());
    EXPECT_EQ("00 01 1E D2 00 00" + RepeatPair("00", 27), again[0]);
    EXPECT_FALSE(leds.IsDirty());
}

// The colours are copied when the report starts: a later change goes with the next pass.
TEST(LedsTest, ChangeAfterTheReportStartedIsWrittenNextPass)
{
    Leds leds(SystemPalette::GetInstance(), ModuleType::C_TBar);
    RecordingProtocol protocol;
    std::vector<std::future<void>> futures;
    leds.WriteModified(protocol, futures);
    // Set runs between the start of the report and the wait for it. The mark has to survive the
    // acknowledgement of the older colours, which works because it is cleared at the start of a
    // write and not at its end.
    leds.Set(1, Red, Red);
    for (auto& future : futures)
        future.get();
    EXPECT_TRUE(leds.IsDirty());
    EXPECT_EQ(std::vector<std::string>{"00 00 0F 00 00 00 D2 00 00" + RepeatPair("00", 9)}, Pass(leds, protocol));
}
