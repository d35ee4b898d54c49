// LED and OLED writes of a module through the controller's write passes: report order, button changes and repeats.
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/DevireController/Tessolan/Features/Leds.h"
#include "Oru/DevireController/Tessolan/Features/Oled.h"

#include "support/FakeController.h"
#include "support/HexBytes.h"
#include "support/RecordingModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Oru::DevireController;
using Oru::DevireController::Features::ColorRgb;
using Oru::Testing::FakeController;
using Oru::Testing::RecordingModule;
using Oru::Testing::RecordingProtocol;
using Oru::Testing::RepeatPair;
using Oru::Testing::ToHex;
using Sent = std::vector<std::string>;

namespace {

class OutputsWritePassTest : public ::testing::Test
{
protected:
    OutputsWritePassTest()
    {
        controller.Connect(first);
        controller.Connect(second);
    }

    static RecordingModule::Configure Outputs(uint16_t slotCount, uint16_t progressBar)
    {
        return [slotCount, progressBar](RecordingModule& module) {
            module.AddFeature(std::make_shared<Tessolan::Features::Leds>(Features::SystemPalette::GetInstance(),
                                                                         module.GetType()));
            module.AddFeature(std::make_shared<Tessolan::Features::Oled>(slotCount, progressBar));
        };
    }

    static Sent TakeSent(RecordingModule& module)
    {
        Sent sent;
        for (const auto& report : module.GetProtocol().Sent())
            sent.push_back(ToHex(report));
        module.GetProtocol().ClearSent();
        return sent;
    }

    int updated = 0;
    ButtonsUpdatedCallback onButtonsUpdated = [this](const Module&) { ++updated; };
    FakeController controller;
    std::shared_ptr<RecordingModule> first =
        RecordingModule::Create(ModuleType::A_10Buttons, onButtonsUpdated, Outputs(20, 0));
    std::shared_ptr<RecordingModule> second =
        RecordingModule::Create(ModuleType::C_TBar, onButtonsUpdated, Outputs(20, 1));
};

} // namespace

// Features write in order of addition, each module's reports in the order its features start them.
TEST_F(OutputsWritePassTest, FirstPassWritesEveryPartOfEveryModule)
{
    controller.WriteModified();
    const std::string icons = "01 05 28" + RepeatPair("00", 40);
    EXPECT_EQ((Sent{"00 00 0F" + RepeatPair("00", 15), "00 01 1E" + RepeatPair("00", 30), "01 07 02 00 00", icons,
                    "06 02 01 80", "01 04 01 00"}),
              TakeSent(*first));
    EXPECT_EQ((Sent{"00 00 0F" + RepeatPair("00", 15), "01 07 02 00 00", icons, "06 02 01 80", "01 04 01 00"}),
              TakeSent(*second));
    // Once per module and pass, however many parts changed.
    EXPECT_EQ(2, updated);

    controller.WriteModified();
    EXPECT_TRUE(TakeSent(*first).empty());
    EXPECT_TRUE(TakeSent(*second).empty());
    EXPECT_EQ(2, updated);
}

// A module that does not answer gets its parts again on the next pass, the others do not.
TEST_F(OutputsWritePassTest, UnansweredModuleIsWrittenAgainNextPass)
{
    controller.WriteModified();
    TakeSent(*first);
    TakeSent(*second);
    first->Get<Features::ILedsFeature>().Set(0, ColorRgb{1, 2, 3}, ColorRgb{1, 2, 3});
    first->Get<Features::OledFeature>().SetIcon(0, 48, 48);
    second->Get<Features::OledFeature>().SetContrast(9);
    first->GetProtocol().AnswerAll(-7);

    controller.WriteModified();
    EXPECT_EQ(2u, TakeSent(*first).size());
    EXPECT_EQ(Sent{"06 02 01 09"}, TakeSent(*second));

    controller.WriteModified();
    EXPECT_EQ((Sent{"00 00 0F 01 02 03" + RepeatPair("00", 12), "01 05 28 30 00" + RepeatPair("00", 38)}),
              TakeSent(*first));
    EXPECT_TRUE(TakeSent(*second).empty());
}

// A failed transaction leaves the pass with its exception; the futures after it never run.
TEST_F(OutputsWritePassTest, FailureEndsThePass)
{
    controller.WriteModified();
    first->Get<Features::OledFeature>().SetIcon(0, 48, 48);
    second->Get<Features::OledFeature>().SetContrast(9);
    first->GetProtocol().OnRequest(0x01, 0x05, {RecordingProtocol::Throws});
    second->GetProtocol().OnRequest(0x06, 0x02, {-7});
    EXPECT_THROW(controller.WriteModified(), std::runtime_error);
    // The second module's report was started, but its check never ran to mark it again.
    EXPECT_FALSE(second->Get<Features::OledFeature>().IsContrastDirty());
}

// A stopped module writes nothing, also when the blink updater asks.
TEST_F(OutputsWritePassTest, StoppedModuleIsSkipped)
{
    controller.WriteModified();
    TakeSent(*second);
    second->Get<Features::ILedsFeature>().Set(0, ColorRgb{1, 2, 3}, ColorRgb{4, 5, 6});
    second->Stop();
    controller.WriteModified();
    controller.GetBlinkUpdater()->ToggleBlink();
    EXPECT_TRUE(TakeSent(*second).empty());
}
