// The keycaps edition of the icon layouts: its tables, the blank icon 100 and the fixed list of layouts.
#include "IconButtons/AnotherLayout.h"
#include "IconButtons/EmptyLayout.h"
#include "IconButtons/Layouts.h"
#include "IconButtons/LegacyLayout.h"

#include "Oru/DevireController/Features/OledFeature.h"

#include "support/RecordingModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Oru::DevireController;
using namespace Oru::DevireController::Sample;
using Features::OledFeature;
using Oru::Testing::RecordingModule;

namespace {

// These tests look only at icons and layouts, so button updates are dropped.
const ButtonsUpdatedCallback ignore = [](const Module&) {};

// The optional configure step is handed on to Create, which lets a test give a module a feature
// its type lacks. AddFeatures then runs before the module is returned, so callers can ask for its
// features at once.
std::shared_ptr<RecordingModule> Make(ModuleType type, RecordingModule::Configure configure = {})
{
    auto module = RecordingModule::Create(type, ignore, std::move(configure));
    module->AddFeatures(nullptr, nullptr);
    return module;
}

// Writes the ids in slot order with single spaces between them, so {7, 100} gives "7 100" and an
// empty list gives "".
std::string Join(const std::vector<uint16_t>& ids)
{
    std::ostringstream text;
    for (std::size_t i = 0; i < ids.size(); ++i)
        text << (i ? " " : "") << ids[i];
    return text.str();
}

// Fills icon and alternate of every slot with 7, an id in none of the expected tables, so a 7
// found later marks a slot the layout did not write.
void Preset(OledFeature& oled)
{
    for (uint16_t slot = 0; slot < oled.GetSlotCount(); ++slot)
        oled.SetIcon(slot, 7, 7);
}

} // namespace

// Slot i shows entry i; the T-bar slots past its 18 entries keep what they held.
TEST(KeycapsIconLayoutTest, PlainTablesPerModuleType)
{
    struct Case
    {
        const char* name;
        std::shared_ptr<IconLayout> layout;
        ModuleType type;
        // Expected ids in the format of Join; one string serves both icons and alternates, which
        // are equal without a highlight.
        const char* icons;
    };
    // Another A swaps neighbouring pairs of Legacy A: "156 116 204 106" becomes "204 106 156 116".
    // Another B differs from Legacy B by exchanging slots 1 and 3 (188, 130) and slots 4 and 8
    // (138, 148).
    const Case cases[] = {
        {"Legacy A", std::make_shared<LegacyLayout>(), ModuleType::A_10Buttons,
         "156 116 204 106 184 118 212 108 208 120 210 110 192 122 194 112 166 124 206 114"},
        {"Legacy G", std::make_shared<LegacyLayout>(), ModuleType::G_10ButtonsV2,
         "156 116 204 106 184 118 212 108 208 120 210 110 192 122 194 112 166 124 206 114"},
        {"Legacy B", std::make_shared<LegacyLayout>(), ModuleType::B_7Buttons,
         "162 188 202 130 138 144 102 182 148 158 170 198 132 154"},
        {"Legacy C", std::make_shared<LegacyLayout>(), ModuleType::C_TBar,
         "152 190 100 100 142 104 100 100 134 140 100 100 136 168 100 100 146 214 7 7"},
        {"Another A", std::make_shared<AnotherLayout>(), ModuleType::A_10Buttons,
         "204 106 156 116 212 108 184 118 210 110 208 120 194 112 192 122 206 114 166 124"},
        {"Another B", std::make_shared<AnotherLayout>(), ModuleType::B_7Buttons,
         "162 130 202 188 148 144 102 182 138 158 170 198 132 154"},
        {"Another C", std::make_shared<AnotherLayout>(), ModuleType::C_TBar,
         "142 104 100 100 152 190 100 100 134 140 100 100 136 168 100 100 146 214 7 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto module = Make(c.type);
        OledFeature& oled = module->Get<OledFeature>();
        // Must come before SetIcons, or the trailing "7 7" of the T-bar rows could not show up.
        Preset(oled);
        c.layout->SetIcons(*module, IconLayout::None);
        EXPECT_EQ(c.icons, Join(oled.GetIcons()));
        EXPECT_EQ(c.icons, Join(oled.GetAlternateIcons()));
    }
}

// Highlights follow the workbench's rules; a type without icons gets the
// blank icon when plain and nothing when highlighted.
TEST(KeycapsIconLayoutTest, HighlightsAndTypesWithoutIcons)
{
    auto module = Make(ModuleType::A_10Buttons);
    // Slot 0 holds 156 in the plain table; Top turns it into 157 with alternate 158, while 116 in
    // slot 1 stays.
    LegacyLayout().SetIcons(*module, IconLayout::Top);
    const OledFeature& oled = module->Get<OledFeature>();
    EXPECT_EQ(157u, oled.GetIcon(0));
    EXPECT_EQ(158u, oled.GetAlternateIcon(0));
    EXPECT_EQ(116u, oled.GetIcon(1));
    // Applied over the Legacy icons on the same module: slot 0 of this table is 204, shown
    // inverted as 205.
    AnotherLayout().SetIcons(*module, IconLayout::Invert);
    EXPECT_EQ(205u, oled.GetIcon(0));

    // Kept outside the module so that its four slots can be read directly.
    auto extra = std::make_shared<OledFeature>(4, 0);
    auto plain = Make(ModuleType::E_10Buttons, [&](RecordingModule& m) { m.AddFeature(extra); });
    Preset(*extra);
    // The highlighted call has to go first, while the slots still hold 7; the plain call below
    // overwrites them with 100.
    LegacyLayout().SetIcons(*plain, IconLayout::Bottom);
    EXPECT_EQ("7 7 7 7", Join(extra->GetIcons())) << "highlighted without icons";
    LegacyLayout().SetIcons(*plain, IconLayout::None);
    EXPECT_EQ("100 100 100 100", Join(extra->GetIcons()));
    EXPECT_EQ("100 100 100 100", Join(extra->GetAlternateIcons()));

    // Without an OledFeature both calls must pass quietly and add none.
    auto jog = Make(ModuleType::D_Jog);
    EmptyLayout().SetIcons(*jog, IconLayout::None);
    LegacyLayout().SetIcons(*jog, IconLayout::None);
    EXPECT_FALSE(jog->Has<OledFeature>());
}

TEST(KeycapsLayoutsTest, FixedListAndSteps)
{
    Layouts layouts;
    std::vector<std::string> seen;
    layouts.Enumerate([&](int index, const std::string& name) {
        seen.push_back(std::to_string(index) + " " + name);
        // False lets the enumeration go on, so all three names are collected.
        return false;
    });
    EXPECT_EQ((std::vector<std::string>{"0 Legacy", "1 Empty", "2 Another"}), seen);
    EXPECT_EQ(0, layouts._current);
    // Choosing the index that is already current reports no change.
    EXPECT_FALSE(layouts.SetCurrentIndex(0));
    EXPECT_TRUE(layouts.SetCurrentIndex(2));
    // From the last index, 2, the step wraps round to 0.
    EXPECT_TRUE(layouts.Next());
    EXPECT_STREQ("Legacy", layouts.Current()->GetName());

    // With an empty list both calls report false. The current index was 0, so asking for 1 is not
    // refused merely as a repeat.
    layouts._layouts.clear();
    EXPECT_FALSE(layouts.Next());
    EXPECT_FALSE(layouts.SetCurrentIndex(1));
}
