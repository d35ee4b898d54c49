// Every icon layout under every highlight on every module type, the highlight names and the list of layouts.
#include "FakeModuleUsb.h"

#include "vorduc/IconLayout.h"
#include "vorduc/IconType.h"
#include "vorduc/Module.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace Oru::Testing {
namespace {

using namespace DevireController::Vorduc;
using Highlight = IconLayout::Highlight;

// Applies each icon layout to modules built on fake USB devices and compares the display's icon
// slots with tables written out here by name. Icons turns names into values, Padded fills them up
// to 20 slots and Highlighted works out what a highlight makes of each value. Slots are first set
// to Untouched, a marker outside the tables, so that one the layout skipped can be told from one
// it wrote. Further tests pin a few known slots, the highlight names and the stepping through the
// list of layouts.
constexpr uint16_t Untouched = 0x7777;

// Icon names separated by blanks, as the layouts' tables read.
std::vector<uint16_t> Icons(const char* names)
{
    std::vector<uint16_t> icons;
    std::istringstream in(names);
    std::string name;
    // Parse throws on a name it does not know, so a misspelled table ends the test instead of
    // comparing wrong values.
    while (in >> name)
        icons.push_back(static_cast<uint16_t>(IconTypeHelper::Parse(name.c_str())));
    return icons;
}

std::vector<uint16_t> Padded(std::vector<uint16_t> icons)
{
    // Value 0 is the empty icon. Without the filling, a short table such as noneSelectedC with its
    // 10 names could be read past its end.
    icons.resize(20, 0);
    return icons;
}

// In these tables an even value is the plain icon and the odd one after it the selected form: TAKE
// is 198, TAKE_Selected 199. Icons paired otherwise do not fit this rule: CAM_K is 213 and its
// selected form 214, so clearing the low bit of 213 would give 212, MULTI. Top selects the even
// slots and Bottom the odd ones.
uint16_t Highlighted(uint16_t v, int slot, int highlight)
{
    const uint16_t normal = v & ~1u;
    switch (highlight) {
    case 0:
        return v;
    case 1:
        return normal | (slot % 2 == 0);
    case 2:
        return normal | (slot % 2 == 1);
    case 4:
        return v ^ 1u;
    case 8:
        return normal;
    // 7 selects every slot as 3 does, although it has no name; 5 and 6 end in the default branch
    // and give the plain icon.
    case 3:
    case 7:
        return v | 1u;
    default:
        return normal;
    }
}

const char* const legacyA = "MIX CAM_F RST_CAM CAM_A PGM_SPD CAM_G SYNC_PRV CAM_B SORT_TC CAM_H SW_TO_IN CAM_C "
                            "POSTROLL CAM_I PREF CAM_D OSD CAM_J SEARCH CAM_E";
const char* const legacyB = "NETWORK PLAY RETURN E_E GOTO_TC LAST_CUE ALL PGM LOCAL MRV PAGE PRV FAST_JOG MARK";
const char* const legacyC =
    "LOOP PLAYLIST empty empty INSERT BROWSE empty empty GOTO_IN IN empty empty GOTO_OUT OUT empty empty LEVER TAKE";
// Here the named icons in even slots are selected in the table itself, so on A_10Buttons Default
// already looks like Top. On the T-bar the empty even slots still differ, as Top turns them into
// empty_Selected.
const char* const anotherA =
    "RST_CAM_Selected CAM_A MIX_Selected CAM_F SYNC_PRV_Selected CAM_B PGM_SPD_Selected CAM_G SW_TO_IN_Selected "
    "CAM_C SORT_TC_Selected CAM_H PREF_Selected CAM_D POSTROLL_Selected CAM_I SEARCH_Selected CAM_E OSD_Selected "
    "CAM_J";
const char* const anotherB = "NETWORK_Selected E_E RETURN_Selected PLAY LOCAL_Selected LAST_CUE ALL_Selected PGM "
                             "GOTO_TC_Selected MRV PAGE_Selected PRV FAST_JOG_Selected MARK";
const char* const anotherC = "INSERT_Selected BROWSE empty empty LOOP_Selected PLAYLIST empty empty GOTO_IN_Selected "
                             "IN empty empty GOTO_OUT_Selected OUT empty empty LEVER_Selected TAKE";
// The T-bar icons stand without the empty pairs of legacyC, so INSERT moves from slot 4 to slot 2
// and the slots from 10 on are empty.
const char* const noneSelectedC = "LOOP PLAYLIST INSERT BROWSE GOTO_IN IN GOTO_OUT OUT LEVER TAKE";
const char* const allSelectedA =
    "MIX_Selected CAM_F_Selected RST_CAM_Selected CAM_A_Selected PGM_SPD_Selected CAM_G_Selected SYNC_PRV_Selected "
    "CAM_B_Selected SORT_TC_Selected CAM_H_Selected SW_TO_IN_Selected CAM_C_Selected POSTROLL_Selected "
    "CAM_I_Selected PREF_Selected CAM_D_Selected OSD_Selected CAM_J_Selected SEARCH_Selected CAM_E_Selected";
const char* const allSelectedB =
    "RETURN_Selected E_E_Selected NETWORK_Selected PLAY_Selected GOTO_TC_Selected LAST_CUE_Selected ALL_Selected "
    "PGM_Selected LOCAL_Selected MRV_Selected PAGE_Selected PRV_Selected FAST_JOG_Selected MARK_Selected";
const char* const allSelectedC = "LOOP_Selected PLAYLIST_Selected INSERT_Selected BROWSE_Selected GOTO_IN_Selected "
                                 "IN_Selected GOTO_OUT_Selected OUT_Selected LEVER_Selected TAKE_Selected";
const char* const testA = "CAM_C empty D_bottom empty F_top empty I_bottom empty W1_top empty W4_bottom empty "
                          "W6_top empty L2_bottom empty L4_top empty CAM_A empty";
const char* const testB =
    "A_top empty D_bottom empty F_top empty I_bottom empty W1_top empty W4_bottom empty W6_top empty";
const char* const testC = "A_top empty D_bottom empty F_top empty I_bottom empty W1_top empty";

class IconLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A static flag shared by all modules; TearDown puts it back to true for the tests that
        // run after.
        Module::pauses = false;
        for (ModuleType type : types) {
            auto usb = std::make_shared<FakeModuleUsb>();
            usb->infoType = static_cast<uint8_t>(static_cast<int>(type));
            usbs.push_back(usb);
            modules[type] = std::make_unique<Module>(usb, *usb->Device(), stop, ModuleMode::Test);
        }
    }
    void TearDown() override
    {
        stop = true;
        modules.clear();
        Module::pauses = true;
    }

    static std::vector<uint16_t> Slots(const Module& module)
    {
        std::vector<uint16_t> slots;
        for (int s = 0; s < Oled::Slots; ++s)
            slots.push_back(module._oled.GetIcon(s));
        return slots;
    }

    const std::vector<ModuleType> types{ModuleType::A_10Buttons, ModuleType::G_10Buttons, ModuleType::B_7Buttons,
                                        ModuleType::C_TBar,      ModuleType::D_Jog,       ModuleType::E_10Buttons,
                                        ModuleType::F_4Buttons,  ModuleType::Unknown,     ModuleType::All};
    std::atomic<bool> stop{false};
    std::vector<std::shared_ptr<FakeModuleUsb>> usbs;
    std::map<ModuleType, std::unique_ptr<Module>> modules;
};

// Catches: a wrong table entry, a wrong highlight rule, slots written past a type's count, or icons written
// into a module without a display or table.
TEST_F(IconLayoutTest, EveryLayoutHighlightAndModuleType)
{
    struct Case
    {
        std::shared_ptr<IconLayout> layout;
        const char* name;
        const char* a;
        const char* b;
        const char* c;
    };
    const Case cases[] = {
        {std::make_shared<EmptyLayout>(), "Empty", nullptr, nullptr, nullptr},
        {std::make_shared<LegacyLayout>(), "Legacy", legacyA, legacyB, legacyC},
        {std::make_shared<AnotherLayout>(), "Another", anotherA, anotherB, anotherC},
        {std::make_shared<NoneSelectedLayout>(), "NoneSelected", legacyA, legacyB, noneSelectedC},
        {std::make_shared<AllSelectedLayout>(), "AllSelected", allSelectedA, allSelectedB, allSelectedC},
        {std::make_shared<TestLayout>(), "Test", testA, testB, testC},
        {std::make_shared<TestLayout2>(), "Test2", nullptr, nullptr, nullptr},
    };
    const int highlights[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (const Case& c : cases) {
        EXPECT_STREQ(c.name, c.layout->GetName());
        for (ModuleType type : types) {
            const int count = Module::GetIconsCount(type);
            EXPECT_EQ(count, IconLayout::GetIconsCount(type));
            // Only A, B and the T-bar have tables. For the other types, and for Empty and Test2,
            // GetIcons has to return null.
            const char* names = type == ModuleType::A_10Buttons ? c.a
                                : type == ModuleType::B_7Buttons ? c.b
                                : type == ModuleType::C_TBar     ? c.c
                                                                 : nullptr;
            const std::vector<uint16_t> table = names != nullptr ? Padded(Icons(names)) : std::vector<uint16_t>();
            const IconType* icons = c.layout->GetIcons(type);
            // ASSERT, since an unexpected table would be compared with an empty vector and read
            // past its end.
            ASSERT_EQ(names == nullptr, icons == nullptr) << c.name << ' ' << ModuleTypeHelper::ToString(type);
            for (int s = 0; s < count && icons != nullptr; ++s)
                EXPECT_EQ(table[s], static_cast<uint16_t>(icons[s])) << c.name << " slot " << s;

            // These three types keep their slots untouched under every layout but Empty.
            // G_10Buttons, Unknown and All count as having a display, so they get icons from Test2
            // although they have no table.
            const bool display = type != ModuleType::D_Jog && type != ModuleType::E_10Buttons &&
                                 type != ModuleType::F_4Buttons;
            for (int h : highlights) {
                Module& module = *modules[type];
                // Filled again for each highlight, or slots written in the round before would hide
                // ones this round skips.
                for (int s = 0; s < Oled::Slots; ++s)
                    module._oled.SetIcon(s, Untouched);
                c.layout->SetIcons(module, static_cast<Highlight>(h));
                std::vector<uint16_t> expected(Oled::Slots, Untouched);
                if (std::string(c.name) == "Empty") {
                    // Empty sets all slots to 0, whatever the highlight, the module type or the
                    // lack of a display.
                    expected.assign(Oled::Slots, 0);
                } else if (std::string(c.name) == "Test2") {
                    // Test2 works its icons out from the slot number: slot 0 gets 96 and slot 1
                    // gets 98, and Top makes them 97 and 98. It fills every slot of the display,
                    // not just the type's count.
                    for (int s = 0; s < Oled::Slots && display; ++s)
                        expected[s] = Highlighted(static_cast<uint16_t>(96 + 2 * s), s, h);
                } else {
                    // Slots from the type's count on must keep the marker. An empty slot takes
                    // part in the highlight too: 0 becomes 1, empty_Selected.
                    for (int s = 0; s < count && display && !table.empty(); ++s)
                        expected[s] = Highlighted(table[s], s, h);
                }
                EXPECT_EQ(expected, Slots(module))
                    << c.name << ' ' << ModuleTypeHelper::ToString(type) << " highlight " << h;
            }
        }
    }
}

// Catches: the T-bar's padding slots left with unspecified values.
TEST_F(IconLayoutTest, TBarSlotsWithoutKeysShowEmpty)
{
    // Empty and Test2 are left out because their GetIcons returns null, which the loop would
    // index.
    const std::shared_ptr<IconLayout> layouts[] = {std::make_shared<LegacyLayout>(), std::make_shared<AnotherLayout>(),
                                                   std::make_shared<NoneSelectedLayout>(),
                                                   std::make_shared<AllSelectedLayout>(), std::make_shared<TestLayout>()};
    for (const auto& layout : layouts) {
        const IconType* icons = layout->GetIcons(ModuleType::C_TBar);
        EXPECT_EQ(IconType::empty, icons[18]) << layout->GetName();
        EXPECT_EQ(IconType::empty, icons[19]) << layout->GetName();
    }
    EXPECT_EQ(IconType::empty, NoneSelectedLayout().GetIcons(ModuleType::C_TBar)[10]);
}

TEST_F(IconLayoutTest, KnownSlots)
{
    // Expected icons are named outright here, so an error shared by a table and Highlighted still
    // shows. Each call starts from the layout's table and not from what the display holds:
    // Inverted turns Another's RST_CAM_Selected in slot 0 into RST_CAM, whatever Top left there.
    Module& a = *modules[ModuleType::A_10Buttons];
    LegacyLayout().SetIcons(a, Highlight::Default);
    EXPECT_EQ(static_cast<uint16_t>(IconType::MIX), a._oled.GetIcon(0));
    EXPECT_EQ(static_cast<uint16_t>(IconType::CAM_E), a._oled.GetIcon(19));
    LegacyLayout().SetIcons(a, Highlight::Top);
    EXPECT_EQ(static_cast<uint16_t>(IconType::MIX_Selected), a._oled.GetIcon(0));
    EXPECT_EQ(static_cast<uint16_t>(IconType::CAM_F), a._oled.GetIcon(1));
    AnotherLayout().SetIcons(a, Highlight::Inverted);
    EXPECT_EQ(static_cast<uint16_t>(IconType::RST_CAM), a._oled.GetIcon(0));
    EXPECT_EQ(static_cast<uint16_t>(IconType::CAM_A_Selected), a._oled.GetIcon(1));
}

TEST(HighlightTest, Names)
{
    // 5, 6 and 7 get an empty name, yet SetIcons accepts them, as the layout test shows.
    const std::pair<int, const char*> cases[] = {{0, "Default"}, {1, "Top"}, {2, "Bottom"}, {3, "All"},
                                                 {4, "Inverted"}, {5, ""},   {6, ""},       {7, ""},
                                                 {8, "None"}};
    for (const auto& [value, name] : cases)
        EXPECT_EQ(name, to_string(static_cast<Highlight>(value))) << value;
}

// Catches: a new list with a layout already current, a wrong cycle, or a repeated index reported as a change.
TEST(LayoutsTest, CycleAndCurrentIndex)
{
    // No layout is current at first, so the first Next goes to 0 and not to 1; the third one wraps
    // from 1 back to 0.
    Layouts layouts;
    ASSERT_EQ(2u, layouts.GetLayouts().size());
    EXPECT_STREQ("Legacy", layouts.GetLayouts()[0]->GetName());
    EXPECT_STREQ("Another", layouts.GetLayouts()[1]->GetName());
    EXPECT_EQ(-1, layouts.GetCurrentIndex());
    EXPECT_EQ(nullptr, layouts.GetCurrent());
    EXPECT_TRUE(layouts.Next());
    EXPECT_EQ(0, layouts.GetCurrentIndex());
    EXPECT_TRUE(layouts.Next());
    EXPECT_STREQ("Another", layouts.GetCurrent()->GetName());
    EXPECT_TRUE(layouts.Next());
    EXPECT_EQ(0, layouts.GetCurrentIndex());

    // SetCurrentIndex returns true only when the index changes, as from -1 to 0 and from 0 to 1.
    // Repeating 0, or giving -1 or 2 with two layouts, returns false and leaves the index alone.
    Layouts fresh;
    EXPECT_TRUE(fresh.SetCurrentIndex(0));
    EXPECT_FALSE(fresh.SetCurrentIndex(0));
    EXPECT_FALSE(fresh.SetCurrentIndex(2));
    EXPECT_FALSE(fresh.SetCurrentIndex(-1));
    EXPECT_EQ(0, fresh.GetCurrentIndex());
    EXPECT_TRUE(fresh.SetCurrentIndex(1));
    EXPECT_STREQ("Another", fresh.GetCurrent()->GetName());
}

} // namespace
} // namespace Oru::Testing
