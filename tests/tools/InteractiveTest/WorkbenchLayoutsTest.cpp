// The workbench's icon and LED layouts on modules of each type: exact slot values, the highlight rules, the selection of the current layout.
#include "InteractiveTest/BigKeysLayout.h"
#include "InteractiveTest/EmptyLayout.h"
#include "InteractiveTest/KeysLayout.h"
#include "InteractiveTest/Layouts.h"
#include "InteractiveTest/LegacyLayout.h"
#include "InteractiveTest/OneIconLayout.h"
#include "InteractiveTest/TopBottomLayout.h"
#include "InteractiveTest/TrainLayout.h"
#include "InteractiveTest/TrainLeds.h"

#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LedsFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/Wy/Core/Exception.h"

#include "support/RecordingModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Oru::DevireController;
using namespace Oru::DevireController::Sample;
using Features::OledFeature;
using Features::SystemColor;
using Oru::Testing::RecordingModule;

namespace {

// Checks which icon ids and LED colours the workbench's layouts write to modules of each type, and
// how the current layout is selected. Make builds a module without a bus, Preset fills its slots
// with marks, a layout writes over them, and Join turns the result into one line of text to
// compare. Fresh modules and lists keep the cases of a table independent of each other. The order
// of the list from Seven matters, as the selection tests refer to layouts by index.
const ButtonsUpdatedCallback ignore = [](const Module&) {};

// The optional configure function can give the module a feature of the test's own; the tests with
// a four-slot OLED rely on the layout finding that one. Without it the module has just the
// features of its type.
std::shared_ptr<RecordingModule> Make(ModuleType type, RecordingModule::Configure configure = {})
{
    auto module = RecordingModule::Create(type, ignore, std::move(configure));
    module->AddFeatures(nullptr, nullptr);
    return module;
}

// The ids of every slot, blank-separated.
std::string Join(const std::vector<uint16_t>& ids)
{
    // The blank goes before every id but the first, so the text has none at either end and an
    // empty list gives an empty string.
    std::ostringstream text;
    for (std::size_t i = 0; i < ids.size(); ++i)
        text << (i ? " " : "") << ids[i];
    return text.str();
}

// Every slot preset to 7 with alternate 9, so that untouched slots show.
void Preset(OledFeature& oled)
{
    // The icon and the alternate differ, so a slot that was skipped can be told from one where
    // only one of the two was written.
    for (uint16_t slot = 0; slot < oled.GetSlotCount(); ++slot)
        oled.SetIcon(slot, 7, 9);
}

} // namespace

// Plain layouts: slot i shows entry i as icon and alternate; the two T-bar
// slots past its 18 entries keep what they held.
TEST(WorkbenchIconLayoutTest, PlainTablesPerModuleType)
{
    // The icons text serves for both lists, since a plain layout writes the same id as icon and as
    // alternate.
    struct Case
    {
        const char* name;
        std::shared_ptr<IconLayout> layout;
        ModuleType type;
        const char* icons;
    };
    // Keys and BigKeys share this table on the ten-button type. The string is declared before the
    // cases because they keep a pointer into it.
    const std::string keysA = "30 28 10 8 34 32 14 12 38 36 18 16 42 40 22 20 46 44 26 24";
    const Case cases[] = {
        {"Legacy A", std::make_shared<LegacyLayout>(), ModuleType::A_10Buttons,
         "98 58 146 48 126 60 154 50 150 62 152 52 134 64 136 54 108 66 148 56"},
        {"Legacy G", std::make_shared<LegacyLayout>(), ModuleType::G_10ButtonsV2,
         "98 58 146 48 126 60 154 50 150 62 152 52 134 64 136 54 108 66 148 56"},
        {"Legacy B", std::make_shared<LegacyLayout>(), ModuleType::B_7Buttons,
         "104 130 144 72 80 86 42 124 90 100 112 140 74 96"},
        {"Legacy C", std::make_shared<LegacyLayout>(), ModuleType::C_TBar,
         "94 132 40 40 84 46 40 40 76 82 40 40 78 110 40 40 88 156 7 7"},
        {"Keys A", std::make_shared<KeysLayout>(), ModuleType::A_10Buttons, keysA.c_str()},
        {"BigKeys A", std::make_shared<BigKeysLayout>(), ModuleType::A_10Buttons, keysA.c_str()},
        {"Keys B", std::make_shared<KeysLayout>(), ModuleType::B_7Buttons,
         "50 48 66 64 54 52 70 68 58 56 74 72 62 60"},
        {"Keys C", std::make_shared<KeysLayout>(), ModuleType::C_TBar,
         "78 76 0 0 82 80 0 0 86 84 0 0 90 88 0 0 94 92 7 7"},
        {"Train A", std::make_shared<TrainLayout>(), ModuleType::A_10Buttons,
         "208 198 146 49 210 200 90 50 134 194 160 52 126 192 206 54 180 196 148 106"},
        {"Train B", std::make_shared<TrainLayout>(), ModuleType::B_7Buttons,
         "166 130 144 72 202 162 164 125 80 86 112 141 74 96"},
        {"Train C", std::make_shared<TrainLayout>(), ModuleType::C_TBar,
         "204 132 0 0 84 46 0 0 76 82 0 0 78 110 0 0 88 156 7 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto module = Make(c.type);
        OledFeature& oled = module->Get<OledFeature>();
        Preset(oled);
        // None selects the plain path, which copies the entries unchanged; the highlight rules
        // have a test of their own.
        c.layout->SetIcons(*module, IconLayout::None);
        EXPECT_EQ(c.icons, Join(oled.GetIcons()));
        std::string alternates = c.icons;
        // The T-bar texts end in the preset "7 7" of the last two slots. For the alternates those
        // three characters are replaced by the preset "9 9", so "88 156 7 7" becomes "88 156 9 9".
        if (c.type == ModuleType::C_TBar)
            alternates = alternates.substr(0, alternates.size() - 3) + "9 9";
        EXPECT_EQ(alternates, Join(oled.GetAlternateIcons()));
    }
}

// The highlight rules, in the order they are tested: Invert, both low bits,
// Alternate, Bottom, Top, any other value.
TEST(WorkbenchIconLayoutTest, HighlightRules)
{
    // The highlight is an int so that a row can hold combined flags or a value that the
    // enumeration does not name; it is cast when the layout is called.
    struct Case
    {
        const char* name;
        std::shared_ptr<IconLayout> layout;
        int highlight;
        uint16_t slot;
        uint16_t icon;
        uint16_t alternate;
    };
    // Legacy has the even ids 98 and 58 in slots 0 and 1; Train has the odd id 49 in slot 3.
    const auto legacy = std::make_shared<LegacyLayout>();
    const auto train = std::make_shared<TrainLayout>();
    // In each row the alternate is the icon plus one, and even slots are top, odd ones bottom. A
    // highlighted 98 becomes 99 with alternate 100, an unhighlighted one 98 with 99. Train's odd
    // 49 is shown as 48 with alternate 49, under Invert as well as under Alternate. The combined
    // rows settle which rule wins.
    const Case cases[] = {
        {"Invert even slot", legacy, IconLayout::Invert, 0, 99, 100},
        {"Invert odd id", train, IconLayout::Invert, 3, 48, 49},
        {"Invert wins over Top", legacy, IconLayout::Invert | IconLayout::Top, 0, 99, 100},
        {"Both on a top slot", legacy, IconLayout::Both, 0, 99, 100},
        {"Both on a bottom slot", legacy, IconLayout::Both, 1, 59, 60},
        {"Alternate", train, IconLayout::Alternate, 3, 48, 49},
        {"Alternate wins over Bottom", legacy, IconLayout::Alternate | IconLayout::Bottom, 1, 58, 59},
        {"Bottom on a bottom slot", legacy, IconLayout::Bottom, 1, 59, 60},
        {"Bottom on a top slot", legacy, IconLayout::Bottom, 0, 98, 99},
        {"Top on a top slot", legacy, IconLayout::Top, 0, 99, 100},
        {"Top on a bottom slot", legacy, IconLayout::Top, 1, 58, 59},
        {"other value", train, 16, 3, 48, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new module for each row, so the ids checked can only come from this call.
        auto module = Make(ModuleType::A_10Buttons);
        c.layout->SetIcons(*module, static_cast<IconLayout::Highlight>(c.highlight));
        const OledFeature& oled = module->Get<OledFeature>();
        EXPECT_EQ(c.icon, oled.GetIcon(c.slot));
        EXPECT_EQ(c.alternate, oled.GetAlternateIcon(c.slot));
    }
}

// A highlighted T-bar layout writes its 18 entries only.
TEST(WorkbenchIconLayoutTest, HighlightedTBarKeepsTheSlotsPastItsTable)
{
    // The type has 20 slots but its table 18 entries, so slots 18 and 19 must keep their preset.
    auto module = Make(ModuleType::C_TBar);
    OledFeature& oled = module->Get<OledFeature>();
    Preset(oled);
    LegacyLayout().SetIcons(*module, IconLayout::Top);
    // Slot 0 is a top slot with the entry 94, which Top raises to 95.
    EXPECT_EQ(95u, oled.GetIcon(0));
    EXPECT_EQ(7u, oled.GetIcon(18));
    EXPECT_EQ(9u, oled.GetAlternateIcon(19));
}

// Layouts without a table fill every slot whatever the highlight.
TEST(WorkbenchIconLayoutTest, FillingLayouts)
{
    // The icon is set directly; a value other than 0 keeps this case distinct from the empty
    // layout.
    OneIconLayout one;
    one._icon = 12;
    struct Case
    {
        // The layout is held by reference, so the layout objects are declared before the table and
        // outlive it.
        const char* name;
        const IconLayout& layout;
        ModuleType type;
        std::string icons;
        std::string alternates;
    };
    // Joins the given number of copies with blanks: "4 6" ten times gives the 20 slots of the
    // ten-button type.
    auto repeat = [](const char* pair, int times) {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += std::string(i ? " " : "") + pair;
        return text;
    };
    const EmptyLayout empty;
    const TopBottomLayout topBottom;
    // These layouts go by the slots of the OLED and not by a table, so the T-bar gets all 20 slots
    // filled, including the two that the table layouts leave alone.
    const Case cases[] = {
        {"Empty", empty, ModuleType::B_7Buttons, repeat("0", 14), repeat("0", 14)},
        {"OneIcon", one, ModuleType::C_TBar, repeat("12", 20), repeat("12", 20)},
        {"TopBottom", topBottom, ModuleType::A_10Buttons, repeat("4 6", 10), repeat("5 7", 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto module = Make(c.type);
        // Bottom is passed to show that it has no effect: with the table layouts it would change
        // the ids of the bottom slots.
        c.layout.SetIcons(*module, IconLayout::Bottom);
        EXPECT_EQ(c.icons, Join(module->Get<OledFeature>().GetIcons()));
        EXPECT_EQ(c.alternates, Join(module->Get<OledFeature>().GetAlternateIcons()));
    }
}

// Modules without an OLED are skipped; an OLED on a type without a table is blanked.
TEST(WorkbenchIconLayoutTest, ModulesWithoutOledOrTable)
{
    auto jog = Make(ModuleType::D_Jog);
    ASSERT_FALSE(jog->Has<OledFeature>());
    // Nothing can be compared on a module without an OLED; the two calls pass by returning without
    // an exception, one on the plain and one on the highlighted path.
    EmptyLayout().SetIcons(*jog, IconLayout::None);
    LegacyLayout().SetIcons(*jog, IconLayout::Top);

    auto oled = std::make_shared<OledFeature>(4, 0);
    // This type has no icon table, so the test adds an OLED itself to reach the case of a display
    // without entries.
    auto odd = Make(ModuleType::E_10Buttons, [&](RecordingModule& m) { m.AddFeature(oled); });
    Preset(*oled);
    // Blanking means id 0 for icon and alternate alike, even with a highlight; the alternate is
    // not raised to 1.
    LegacyLayout().SetIcons(*odd, IconLayout::Top);
    EXPECT_EQ("0 0 0 0", Join(oled->GetIcons()));
    EXPECT_EQ("0 0 0 0", Join(oled->GetAlternateIcons()));
}

// A table longer than the OLED: the plain layout throws and leaves the OLED as
// it was; a highlighted one writes the slots the OLED has.
TEST(WorkbenchIconLayoutTest, TableLongerThanTheOled)
{
    // Four slots against a table of 20 entries.
    auto oled = std::make_shared<OledFeature>(4, 0);
    auto module = Make(ModuleType::A_10Buttons, [&](RecordingModule& m) { m.AddFeature(oled); });
    Preset(*oled);
    // Caught by hand instead of with EXPECT_THROW, so that the message can be checked too;
    // ADD_FAILURE reports a call that returns normally.
    try {
        LegacyLayout().SetIcons(*module, IconLayout::None);
        ADD_FAILURE() << "no PreCondition";
    } catch (const Oru::Wy::Core::Exception::PreCondition& e) {
        EXPECT_STREQ("PreCondition iconCount <= GetIconCount()", e.what());
    }
    // The presets are intact, so the length has to be checked before the first slot is written.
    EXPECT_EQ("7 7 7 7", Join(oled->GetIcons()));
    // Alternate leaves even ids as they are, so the result is simply the first four entries of the
    // table.
    LegacyLayout().SetIcons(*module, IconLayout::Alternate);
    EXPECT_EQ("98 58 146 48", Join(oled->GetIcons()));
}

// The T-bar counts 20 icons although its layout tables hold 18. A known type without icons gives
// 0, whereas the number 9 throws, so callers can tell the two apart.
TEST(WorkbenchIconLayoutTest, NamesAndIconCounts)
{
    EXPECT_TRUE(BigKeysLayout().IsBig());
    EXPECT_FALSE(KeysLayout().IsBig());
    EXPECT_EQ(20, IconLayout::GetIconsCount(ModuleType::C_TBar));
    EXPECT_EQ(14, IconLayout::GetIconsCount(ModuleType::B_7Buttons));
    EXPECT_EQ(0, IconLayout::GetIconsCount(ModuleType::F_4Buttons));
    EXPECT_ANY_THROW(IconLayout::GetIconsCount(static_cast<ModuleType>(9)));
}

namespace {

// The workbench's list: BigKeys, OneIcon, TopBottom, Empty, Keys, Train, Legacy.
Layouts Seven()
{
    // The list is filled directly and the current index stays at its initial 0, which is BigKeys.
    Layouts layouts;
    layouts._layouts = {std::make_shared<BigKeysLayout>(), std::make_shared<OneIconLayout>(),
                        std::make_shared<TopBottomLayout>(), std::make_shared<EmptyLayout>(),
                        std::make_shared<KeysLayout>(), std::make_shared<TrainLayout>(),
                        std::make_shared<LegacyLayout>()};
    return layouts;
}

} // namespace

// SetCurrent returns true only if the current layout changes. The text is tried as an index first
// and then as a name in any case. Text that matches nothing, an empty string and a null pointer
// leave the selection as it was.
TEST(WorkbenchLayoutsTest, SetCurrentByNumberOrName)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool result;
        int current;
    };
    const Case cases[] = {
        {"name in lower case", "train", true, 5},
        {"name in mixed case", "lEgAcY", true, 6},
        {"number in range", "6", true, 6},
        {"number past the list falls back to names", "9", false, 0},
        {"number of the current layout", "0", false, 0},
        {"name of the current layout", "BigKeys", false, 0},
        {"unknown name", "Keys2", false, 0},
        {"empty", "", false, 0},
        {"null", nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each row, so the current index is 0 again; that is why "0" and "BigKeys"
        // expect false.
        Layouts layouts = Seven();
        EXPECT_EQ(c.result, layouts.SetCurrent(c.text));
        EXPECT_EQ(c.current, layouts._current);
    }
}

// An empty list refuses both an index and a step, and its index stays 0. In a filled one, Next
// goes from the last entry, 6, back to 0.
TEST(WorkbenchLayoutsTest, IndexNextAndEnumerate)
{
    Layouts empty;
    EXPECT_FALSE(empty.SetCurrentIndex(1));
    EXPECT_FALSE(empty.Next());
    EXPECT_EQ(0, empty._current);

    Layouts layouts = Seven();
    // Index 0 is already current, so this is no change and gives false.
    EXPECT_FALSE(layouts.SetCurrentIndex(0));
    EXPECT_TRUE(layouts.SetCurrentIndex(6));
    EXPECT_STREQ("Legacy", layouts.Current()->GetName());
    EXPECT_TRUE(layouts.Next());
    EXPECT_EQ(0, layouts._current);
    EXPECT_TRUE(layouts.Next());
    EXPECT_EQ(1, layouts._current);

    std::vector<std::string> seen;
    // With false returned from the callback the enumeration goes on, so all seven entries are
    // expected in list order.
    layouts.Enumerate([&](int index, const std::string& name) {
        seen.push_back(std::to_string(index) + " " + name);
        return false;
    });
    EXPECT_EQ((std::vector<std::string>{"0 BigKeys", "1 OneIcon", "2 TopBottom", "3 Empty", "4 Keys", "5 Train",
                                        "6 Legacy"}),
              seen);
}

// TrainLeds: the table's colours as colour and alternate; black for the
// T-bar; nothing for a type without keys.
TEST(WorkbenchLedsLayoutTest, TrainLedsPerModuleType)
{
    // One letter for each key: K black, G green, R red, B blue.
    struct Case
    {
        const char* name;
        ModuleType type;
        std::string colors;
    };
    const Case cases[] = {
        {"A", ModuleType::A_10Buttons, "G G K K G K K K K K R K G K K"},
        {"G", ModuleType::G_10ButtonsV2, "G G K K G K K K K K R K G K K"},
        {"B", ModuleType::B_7Buttons, "G G K K K K K K K R R R"},
        {"C", ModuleType::C_TBar, "K K K K K"},
        {"E", ModuleType::E_10Buttons, "K K B K K K K K K K"},
        {"F", ModuleType::F_4Buttons, "K K B K K K K K K K"},
    };
    const auto& palette = Features::SystemPalette::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto module = Make(c.type);
        auto& leds = module->Get<Features::ILedsFeature>();
        // White is not among the letters looked for, so an LED that the layout did not write shows
        // up as '?'.
        leds.SetAll(SystemColor::White);
        TrainLeds().SetLeds(*module);
        std::string seen;
        // The number of LEDs read follows the key count of the type, so a text of another length
        // fails as well.
        for (int i = 0; i < Module::GetKeysCount(c.type); ++i) {
            char letter = '?';
            for (auto [color, l] : {std::pair{SystemColor::Black, 'K'}, std::pair{SystemColor::Green, 'G'},
                                    std::pair{SystemColor::Red, 'R'}, std::pair{SystemColor::Blue, 'B'}}) {
                // Both colours must match; an LED with only one of them set stays '?'.
                if (leds.GetColor(i) == palette[color] && leds.GetAlternateColor(i) == palette[color])
                    letter = l;
            }
            seen += std::string(i ? " " : "") + letter;
        }
        EXPECT_EQ(c.colors, seen);
    }
    auto jog = Make(ModuleType::D_Jog);
    // The jog has no keys to light; the call passes by returning without an exception.
    TrainLeds().SetLeds(*jog);
    EXPECT_EQ("Train", std::string(TrainLeds().GetName()));
}
