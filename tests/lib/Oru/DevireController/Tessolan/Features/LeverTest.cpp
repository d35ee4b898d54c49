// The protocol-backed lever: value tables, repeated positions, hysteresis release and the progress bar.
#include "Oru/DevireController/Tessolan/Features/Lever.h"

#include "Oru/DevireController/IValueFilterProvider.h"
#include "Oru/DevireController/Tessolan/Features/Hysteresis.h"
#include "Oru/DevireController/Tessolan/Features/Oled.h"

#include "support/HexBytes.h"
#include "support/RecordingModule.h"
#include "support/WritePassDriver.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <vector>

using namespace Oru::DevireController;
using Oru::DevireController::Features::LeverEventArgs;
using Oru::DevireController::Tessolan::Features::Hysteresis;
using Oru::DevireController::Tessolan::Features::Lever;
using Oru::DevireController::Tessolan::Features::Oled;
using Oru::Testing::RecordingModule;
using Oru::Testing::ToHex;
using Oru::Testing::WaitInOrder;

namespace {

// Adding 100 takes raw values above 155 past 255, so the tests can tell the full position from its
// low byte.
class PlusHundred : public IValueFilterProvider
{
public:
    int GetFilteredValue(int value) const override { return value + 100; }
};

// A lever module with its lever, hysteresis and OLED, as the protocol module builds it.
class LeverTest : public ::testing::Test
{
protected:
    LeverTest()
    {
        // The features have to be added before any SetValue, because the lever reaches the
        // hysteresis and the display through the module it is given.
        module->AddFeatures(nullptr, nullptr);
        QObject::connect(lever.get(), &Features::LeverFeature::changed,
                         [this](const LeverEventArgs& args) { positions.push_back(args.position); });
    }

    // Writes the hysteresis alone; the reports sent.
    std::vector<std::string> WriteHysteresis()
    {
        // The protocol is new on each call, so the result holds only what this write sent.
        Oru::Testing::RecordingProtocol protocol;
        std::vector<std::future<void>> futures;
        hysteresis->WriteModified(protocol, futures);
        WaitInOrder(futures);
        std::vector<std::string> sent;
        for (const auto& report : protocol.Sent())
            sent.push_back(ToHex(report));
        return sent;
    }

    ButtonsUpdatedCallback onButtonsUpdated = [](const Module&) {};
    // Members are initialised in the order they are declared. The three features and the callback
    // must stay above `module`, whose initialiser uses them.
    std::shared_ptr<Lever> lever = std::make_shared<Lever>();
    std::shared_ptr<Hysteresis> hysteresis = std::make_shared<Hysteresis>(ModuleType::C_TBar);
    std::shared_ptr<Oled> oled = std::make_shared<Oled>(20, 1);
    std::shared_ptr<RecordingModule> module =
        RecordingModule::Create(ModuleType::C_TBar, onButtonsUpdated, [this](RecordingModule& m) {
            m.AddFeature(lever);
            m.AddFeature(hysteresis);
            m.AddFeature(oled);
        });
    std::vector<int> positions;
};

} // namespace

TEST_F(LeverTest, AsksForNotificationsEvery100Milliseconds)
{
    EXPECT_EQ(100, lever->GetNotificationPeriod());
    EXPECT_FALSE(lever->GetShowOnProgressBar());
}

// The raw value is taken modulo 256 before the table, also when it is negative or too large.
TEST_F(LeverTest, RawValuesAreTakenModulo256)
{
    const struct
    {
        int raw;
        int position;
    } cases[] = {{0xFF, 255}, {1, 1}, {256 + 3, 3}, {-1, 255}, {-256 + 7, 7}};
    // All cases share one lever, and an unchanged position gives no signal. Neighbouring cases
    // therefore need different results for the list of five positions to come out complete.
    for (const auto& c : cases) {
        lever->SetValue(*module, 0, c.raw);
        EXPECT_EQ(c.position, lever->GetValue()) << c.raw;
    }
    EXPECT_EQ((std::vector<int>{255, 1, 3, 255, 7}), positions);
}

TEST_F(LeverTest, FilterBuildsTheTable)
{
    const PlusHundred filter;
    // SetFilter changes the table at once: raw 5 becomes 105, and raw 255 becomes 355 without
    // being cut to a byte. Passing null brings back the unfiltered values, and the constructor
    // accepts a filter too.
    lever->SetFilter(&filter);
    EXPECT_EQ(100, lever->GetFilteredValue(0));
    EXPECT_EQ(355, lever->GetFilteredValue(255));
    lever->SetValue(*module, 0, 5);
    EXPECT_EQ(std::vector<int>{105}, positions);
    lever->SetFilter(nullptr);
    EXPECT_EQ(255, lever->GetFilteredValue(255));
    EXPECT_EQ(107, Lever(&filter).GetFilteredValue(7));
}

// An unchanged position neither signals nor disables the hysteresis.
TEST_F(LeverTest, SamePositionTwiceSignalsAndDisablesOnce)
{
    // Sends what the new hysteresis has pending, so that later writes show only what this test
    // caused.
    WriteHysteresis();
    // The lever starts at position 0, so a first report of 0 is not a change and gives no signal.
    lever->SetValue(*module, 0, 0);
    EXPECT_TRUE(positions.empty());

    lever->SetValue(*module, 0, 40);
    // Enable serves as a probe here. It leaves something to write only if the lever has disabled
    // the hysteresis since; after the second report of 40 it is still enabled, and the write stays
    // empty.
    hysteresis->Enable();
    EXPECT_EQ(std::vector<std::string>{"0A 00 00"}, WriteHysteresis());

    lever->SetValue(*module, 0, 40);
    hysteresis->Enable();
    EXPECT_TRUE(WriteHysteresis().empty());
    EXPECT_EQ(std::vector<int>{40}, positions);
}

// The progress bar follows the lever only when asked to, with the position's low byte.
TEST_F(LeverTest, ProgressBarShowsThePositionWhenSwitchedOn)
{
    // Clears the mark first, so that the check below can show that the lever left the bar alone.
    oled->SetProgressDirty(false);
    lever->SetValue(*module, 0, 10);
    EXPECT_EQ(0, oled->GetProgress());
    EXPECT_FALSE(oled->IsProgressDirty());

    const PlusHundred filter;
    lever->SetFilter(&filter);
    lever->SetShowOnProgressBar(true);
    // Raw 200 becomes 300 through the filter. The lever keeps 300, while the bar gets 300 & 0xFF,
    // which is 44.
    lever->SetValue(*module, 0, 200);
    EXPECT_EQ(300, lever->GetValue());
    EXPECT_EQ(300 & 0xFF, oled->GetProgress());
    EXPECT_TRUE(oled->IsProgressDirty());
}

// A module without hysteresis or display takes lever reports all the same.
TEST_F(LeverTest, LeverAloneNeedsNoOtherFeature)
{
    auto alone = std::make_shared<Lever>();
    const auto bare = RecordingModule::Create(ModuleType::C_TBar, onButtonsUpdated,
                                              [alone](RecordingModule& m) { m.AddFeature(alone); });
    bare->AddFeatures(nullptr, nullptr);
    // The bar is switched on although the module has no display, so SetValue must cope with both
    // lookups finding nothing.
    alone->SetShowOnProgressBar(true);
    alone->SetValue(*bare, 0, 9);
    EXPECT_EQ(9, alone->GetValue());

    Oru::Testing::RecordingProtocol protocol;
    std::vector<std::future<void>> futures;
    // The lever has no reports of its own: even after a change of position a write pass starts no
    // transaction.
    alone->WriteModified(protocol, futures);
    EXPECT_TRUE(futures.empty());
    EXPECT_TRUE(protocol.Sent().empty());
}
