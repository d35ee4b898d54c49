// The default feature set of each module type: which features, in which order, with which counts, and its log line.
#include "Oru/DevireController/Module.h"

#include "Oru/DevireController/Logger.h"
#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LedsFeature.h"
#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"

#include "support/RecordingLogger.h"
#include "support/RecordingModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Oru::DevireController;
using namespace Oru::DevireController::Features;
using Oru::Testing::RecordingLogger;
using Oru::Testing::RecordingModule;

namespace {

// "keys 15", "leds 15", "oled 20", "oled 20 bar", "icon buttons", "buttons", "dial", "lever".
std::string Describe(const std::shared_ptr<Feature>& feature)
{
    // A failed cast gives a null pointer, so each test falls through to the next type.
    if (auto keys = std::dynamic_pointer_cast<KeysFeature>(feature))
        return "keys " + std::to_string(keys->GetCount());
    if (auto leds = std::dynamic_pointer_cast<LedsFeature>(feature))
        return "leds " + std::to_string(leds->GetCount());
    if (auto oled = std::dynamic_pointer_cast<OledFeature>(feature))
        return "oled " + std::to_string(oled->GetSlotCount()) + (oled->HasProgressBar() ? " bar" : "");
    // This test must come before the one for ButtonsFeature: icon buttons are button features too,
    // as the Get<ButtonsFeature>() on a 10-button module below shows, and would otherwise be
    // described as "buttons".
    if (std::dynamic_pointer_cast<IconButtonsFeature>(feature))
        return "icon buttons";
    if (std::dynamic_pointer_cast<ButtonsFeature>(feature))
        return "buttons";
    if (std::dynamic_pointer_cast<DialFeature>(feature))
        return "dial";
    if (std::dynamic_pointer_cast<LeverFeature>(feature))
        return "lever";
    // An unexpected feature still gets an entry, so it shows up as a difference instead of
    // vanishing from the list.
    return "other";
}

// Installs a recording logger for the length of each test and offers DefaultSet(), which builds a
// module of a type and turns its features into short texts. Comparing those texts checks kind,
// count and order in one step.
class ModuleDefaultFeaturesTest : public ::testing::Test
{
protected:
    ModuleDefaultFeaturesTest() { Logger::SetInstance(&logger); }
    // The body of the destructor runs before the members are destroyed, so the holder lets go of
    // logger while it still exists.
    ~ModuleDefaultFeaturesTest() override { Logger::SetInstance(nullptr); }

    std::vector<std::string> DefaultSet(ModuleType type)
    {
        auto module = RecordingModule::Create(type, onButtonsUpdated);
        module->AddFeatures(nullptr, nullptr);
        std::vector<std::string> features;
        for (const auto& feature : module->GetFeatures())
            features.push_back(Describe(feature));
        return features;
    }

    RecordingLogger logger;
    // Does nothing; the test that counts updates brings its own callback.
    ButtonsUpdatedCallback onButtonsUpdated = [](const Module&) {};
};

} // namespace

TEST_F(ModuleDefaultFeaturesTest, EachTypeGetsItsSetInOrder)
{
    using Set = std::vector<std::string>;
    // The counts of a row belong together: a button with icons takes two display slots, so type A
    // has 20 slots for 10 of its 15 keys, and type B has 14 slots for 7 of its 12. Vectors compare
    // element by element, so a wrong order fails as well.
    const struct
    {
        ModuleType type;
        Set features;
    } cases[] = {
        {ModuleType::A_10Buttons, {"keys 15", "leds 15", "oled 20", "icon buttons"}},
        {ModuleType::G_10ButtonsV2, {"keys 15", "leds 15", "oled 20", "icon buttons"}},
        {ModuleType::B_7Buttons, {"keys 12", "leds 12", "oled 14", "icon buttons"}},
        {ModuleType::C_TBar, {"keys 5", "leds 5", "oled 20 bar", "icon buttons", "lever"}},
        {ModuleType::D_Jog, {"dial", "leds 1"}},
        {ModuleType::E_10Buttons, {"keys 10", "leds 10", "buttons"}},
        {ModuleType::F_4Buttons, {"keys 10", "leds 10", "buttons"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.features, DefaultSet(c.type)) << ModuleTypeHelper::ToString(c.type);
}

TEST_F(ModuleDefaultFeaturesTest, LogsTheTypeAtDebug)
{
    DefaultSet(ModuleType::B_7Buttons);
    const auto records = logger.Records();
    // An ASSERT ends the test here if the count is wrong, before records[0] is read.
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("DefaultConfigure B 7Buttons", records[0].message);
    EXPECT_EQ(RecordingLogger::Level::Debug, records[0].level);
    // The recorded file may carry a directory that depends on the build, so the test looks for the
    // file name within it.
    EXPECT_NE(std::string::npos, records[0].file.find("Module.cpp"));
}

TEST_F(ModuleDefaultFeaturesTest, NoLogAboveDebugOrWithoutLogger)
{
    logger.SetLevel(RecordingLogger::Level::Info);
    DefaultSet(ModuleType::C_TBar);
    // Without a logger the features must still be built: type D gets its dial and its LED feature.
    // The empty record list at the end covers both calls.
    Logger::SetInstance(nullptr);
    EXPECT_EQ(2u, DefaultSet(ModuleType::D_Jog).size());
    EXPECT_TRUE(logger.Records().empty());
}

TEST_F(ModuleDefaultFeaturesTest, TypeOutsideTheTableThrowsAndAddsNothing)
{
    // None has no row in the table of default sets. The exception must come before a first feature
    // is added.
    auto module = RecordingModule::Create(ModuleType::None, onButtonsUpdated);
    EXPECT_THROW(module->AddFeatures(nullptr, nullptr), DevireControllerException);
    EXPECT_TRUE(module->GetFeatures().empty());
}

// The button features must be built over the very key, LED and OLED features of the module.
TEST_F(ModuleDefaultFeaturesTest, ButtonsAreBuiltOverTheModulesOwnFeatures)
{
    auto module = RecordingModule::Create(ModuleType::A_10Buttons, onButtonsUpdated);
    module->AddFeatures(nullptr, nullptr);
    const IconButtonsFeature& icons = module->Get<IconButtonsFeature>();
    // These checks compare addresses, not contents: a second feature with equal values would not
    // do, since key changes and colours set on the module's own features would not reach the
    // buttons.
    EXPECT_EQ(&module->Get<KeysFeature>(), icons.GetKeys().get());
    EXPECT_EQ(&module->Get<ILedsFeature>(), icons.GetLeds().get());
    EXPECT_EQ(&module->Get<OledFeature>(), icons.GetOled().get());
    // Keys 0 to 4 have no icons; the ten with icons are 5 to 14.
    EXPECT_EQ(5, icons.GetFirstIconButton());
    EXPECT_EQ(&SystemPalette::GetInstance(), &module->Get<ILedsFeature>().GetPalette());

    int pressed = 0;
    // ButtonsFeature is asked for, but the module holds an IconButtonsFeature, which is found
    // through its base type.
    QObject::connect(&module->Get<ButtonsFeature>(), &ButtonsFeature::pressed, [&](const KeyEventArgs&) { ++pressed; });
    // The state is set on the key feature and the signal is expected from the button feature, so
    // the press has to travel through the link between the two.
    module->Get<KeysFeature>().SetState(*module, 6, KeyState::JustPressed);
    EXPECT_EQ(1, pressed);

    auto plain = RecordingModule::Create(ModuleType::E_10Buttons, onButtonsUpdated);
    plain->AddFeatures(nullptr, nullptr);
    EXPECT_EQ(&plain->Get<KeysFeature>(), plain->Get<ButtonsFeature>().GetKeys().get());
    EXPECT_FALSE(plain->Has<OledFeature>());
}

// The default set writes nothing to the hardware; its LEDs report a changed button on every pass.
TEST_F(ModuleDefaultFeaturesTest, DefaultSetSendsNothing)
{
    int updated = 0;
    ButtonsUpdatedCallback counting = [&](const Module&) { ++updated; };
    auto module = RecordingModule::Create(ModuleType::C_TBar, counting);
    module->AddFeatures(nullptr, nullptr);
    // The wait has to come before the checks, because the LED mark is cleared when the future of
    // the write pass is waited on.
    module->WaitPending();
    EXPECT_TRUE(module->GetProtocol().Sent().empty());
    // The one LED feature of this type reports one button change in the single pass, and the
    // module passes it on to the callback.
    EXPECT_EQ(1, updated);
    EXPECT_FALSE(module->Get<ILedsFeature>().IsDirty());
    // The plain OLED writes nothing, so its marks stay.
    EXPECT_TRUE(module->Get<OledFeature>().IsDirty());
}
