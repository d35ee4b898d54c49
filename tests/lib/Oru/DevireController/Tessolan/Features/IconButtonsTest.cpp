// Icon buttons: the key-to-slot tables, master keys without icons and the slot each operation reaches.
#include "Oru/DevireController/Tessolan/Features/IconButtons.h"
#include "Oru/DevireController/Tessolan/Features/IconIndex.h"

#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LedsFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/DevireController/Module.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Oru::DevireController;
using Oru::DevireController::Tessolan::Features::GetIconIndexForKey;
using Oru::DevireController::Tessolan::Features::IconButtons;
using PreCondition = Oru::Wy::Core::Exception::PreCondition;

namespace {

// Turns a refusal into its message, so a table of cases can compare plain strings. A call that
// succeeds gives "no exception", which matches no expected message.
std::string IndexFailure(ModuleType type, int key)
{
    try {
        GetIconIndexForKey(type, key);
    } catch (const PreCondition& e) {
        return e.what();
    }
    return "no exception";
}

// Icon buttons over fresh key, LED and OLED features of `type`.
struct Panel
{
    // The features are shared with the buttons, so a test can act through the buttons and read the
    // effect directly from the OLED.
    explicit Panel(ModuleType type)
        : keys(std::make_shared<Features::KeysFeature>(Module::GetKeysCount(type))),
          leds(std::make_shared<Features::LedsFeature>(Features::SystemPalette::GetInstance(), keys->GetCount(),
                                                       keys->GetCount())),
          oled(std::make_shared<Features::OledFeature>(static_cast<uint16_t>(Module::GetIconsCount(type)),
                                                       type == ModuleType::C_TBar ? 1 : 0)),
          buttons(type, keys, leds, oled)
    {
        // Clears the dirty mark, so a later IsDirty reports only what the button calls did.
        oled->SetDirty(false);
    }

    // Members are initialised in declaration order: keys must stay ahead of leds, which reads its
    // count, and buttons must stay last because it takes all three.
    std::shared_ptr<Features::KeysFeature> keys;
    std::shared_ptr<Features::LedsFeature> leds;
    std::shared_ptr<Features::OledFeature> oled;
    IconButtons buttons;
};

} // namespace

TEST(IconIndexTest, KeysMapToTheSlotsOfTheirTypesTable)
{
    // The key here counts icon keys only, without the master keys. The first keys take the even
    // slots and the rest the odd ones: for A_10Buttons key 3 gives slot 6 and key 7 gives slot 5,
    // while for B_7Buttons the odd slots begin at key 4.
    const struct
    {
        ModuleType type;
        std::vector<int> expected;
    } cases[] = {
        {ModuleType::A_10Buttons, {0, 2, 4, 6, 8, 1, 3, 5, 7, 9}},
        {ModuleType::G_10ButtonsV2, {0, 2, 4, 6, 8, 1, 3, 5, 7, 9}},
        {ModuleType::B_7Buttons, {0, 2, 4, 6, 1, 3, 5}},
        {ModuleType::C_TBar, {0, 2, 4, 6, 8}},
    };
    for (const auto& c : cases) {
        std::vector<int> iconSlots;
        for (int key = 0; key < static_cast<int>(c.expected.size()); ++key)
            iconSlots.push_back(GetIconIndexForKey(c.type, key));
        EXPECT_EQ(c.expected, iconSlots) << ModuleTypeHelper::ToString(c.type);
    }
}

TEST(IconIndexTest, NegativeKeysAndTypesWithoutDisplayHaveNoSlot)
{
    EXPECT_EQ(-1, GetIconIndexForKey(ModuleType::D_Jog, 0));
    EXPECT_EQ(-1, GetIconIndexForKey(ModuleType::E_10Buttons, 3));
    EXPECT_EQ(-1, GetIconIndexForKey(ModuleType::F_4Buttons, 9));
    // Beyond the key count too: these types have no slots at all.
    EXPECT_EQ(-1, GetIconIndexForKey(ModuleType::E_10Buttons, 10));
    // A negative key gives -1 even for a type that has slots; it does not reach the key-count
    // refusal.
    EXPECT_EQ(-1, GetIconIndexForKey(ModuleType::A_10Buttons, -1));
}

// The key-count check names the type and the key; a key inside the count but beyond the table names the table.
TEST(IconIndexTest, KeysOutsideCountOrTableAreRefused)
{
    // Two limits apply in turn. A_10Buttons has 15 keys but ten table entries, so key 15 fails the
    // count while key 10 passes it and fails the table. C_TBar has five of both, so its key 5
    // already fails the count.
    const struct
    {
        ModuleType type;
        int key;
        const char* message;
    } cases[] = {
        {ModuleType::A_10Buttons, 15, "PreCondition key < GetKeysCount(type) A 10Buttons 15"},
        {ModuleType::C_TBar, 5, "PreCondition key < GetKeysCount(type) C TBar 5"},
        {ModuleType::A_10Buttons, 10, "PreCondition k < sizeof(moduleA)/sizeof(moduleA[0])"},
        {ModuleType::G_10ButtonsV2, 14, "PreCondition k < sizeof(moduleA)/sizeof(moduleA[0])"},
        {ModuleType::B_7Buttons, 7, "PreCondition k < sizeof(moduleB)/sizeof(moduleB[0])"},
        {ModuleType::B_7Buttons, 11, "PreCondition k < sizeof(moduleB)/sizeof(moduleB[0])"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.message, IndexFailure(c.type, c.key)) << ModuleTypeHelper::ToString(c.type) << " " << c.key;
    // A type value outside the handled ones raises a different exception, so the test checks the
    // exception type directly instead of using IndexFailure.
    EXPECT_THROW(GetIconIndexForKey(static_cast<ModuleType>(7), 0), DevireControllerException);
}

TEST(IconButtonsTest, MasterKeysAndButtonCountsPerType)
{
    // Keys 0 to 4 are masters here, so 15 keys leave ten icon buttons. C_TBar below has no masters
    // and all five of its keys carry icons.
    Panel a(ModuleType::A_10Buttons);
    EXPECT_TRUE(a.buttons.IsMaster(0));
    EXPECT_TRUE(a.buttons.IsMaster(4));
    EXPECT_FALSE(a.buttons.IsMaster(5));
    EXPECT_EQ(10, a.buttons.GetIconButtonCount());
    EXPECT_EQ(7, Panel(ModuleType::B_7Buttons).buttons.GetIconButtonCount());
    Panel c(ModuleType::C_TBar);
    EXPECT_FALSE(c.buttons.IsMaster(0));
    EXPECT_FALSE(c.buttons.IsMaster(4));
    EXPECT_EQ(5, c.buttons.GetIconButtonCount());
}

// SetIcon reaches the key's slot; every icon key has a slot of its own.
TEST(IconButtonsTest, IconKeysReachTheirSlots)
{
    // firstKey is the first key after the masters: 5 for the button modules and 0 for C_TBar.
    const struct
    {
        ModuleType type;
        int firstKey;
        std::vector<int> expected;
    } cases[] = {
        {ModuleType::A_10Buttons, 5, {0, 2, 4, 6, 8, 1, 3, 5, 7, 9}},
        {ModuleType::B_7Buttons, 5, {0, 2, 4, 6, 1, 3, 5}},
        {ModuleType::C_TBar, 0, {0, 2, 4, 6, 8}},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            // A fresh panel per key leaves every other slot at zero, so comparing the whole icon
            // list also proves that no second slot was touched.
            Panel panel(c.type);
            // For A_10Buttons, i = 3 gives panel key 8, whose expected slot is 6.
            const auto key = static_cast<uint16_t>(c.firstKey + static_cast<int>(i));
            EXPECT_EQ(static_cast<uint16_t>(c.expected[i]), panel.buttons.MapIconLocation(key));
            panel.buttons.SetIcon(key, 48, 49);
            std::vector<uint16_t> icons(panel.oled->GetSlotCount(), 0);
            icons[static_cast<std::size_t>(c.expected[i])] = 48;
            EXPECT_EQ(icons, panel.oled->GetIcons()) << ModuleTypeHelper::ToString(c.type) << " key " << key;
            EXPECT_EQ(49, panel.oled->GetAlternateIcon(static_cast<uint16_t>(c.expected[i])));
            EXPECT_EQ(48, panel.buttons.GetIcon(key));
        }
    }
}

// The top, bottom and toggle forms pass the key's slot to the OLED's button operations.
TEST(IconButtonsTest, TopBottomAndToggleFormsTakeTheSlotAsTheOledButton)
{
    // Key 6 is the second icon key, 6 - 5 = 1, and the table puts index 1 at slot 2.
    Panel a(ModuleType::A_10Buttons);
    // Key 6 shows slot 2: the OLED's button 2 has slot 4 (top) and 5 (bottom).
    a.buttons.SetTopIcon(6, 10, 11);
    a.buttons.SetBottomIcon(6, 20, 21);
    EXPECT_EQ(10, a.oled->GetIcon(4));
    EXPECT_EQ(20, a.oled->GetIcon(5));
    EXPECT_EQ(10, a.buttons.GetTopIcon(6));
    EXPECT_EQ(20, a.buttons.GetBottomIcon(6));
    // Toggling shows the alternate icon given to the setter: 10 becomes 11 and 20 becomes 21.
    a.buttons.ToggleTopIcon(6);
    a.buttons.ToggleBottomIcon(6);
    EXPECT_EQ(11, a.oled->GetIcon(4));
    EXPECT_EQ(21, a.oled->GetIcon(5));
    // With an alternate equal to the icon, toggling moves to the next icon number, so 30 becomes
    // 31 instead of staying the same.
    a.buttons.SetIcon(6, 30, 30);
    a.buttons.ToggleIcon(6);
    EXPECT_EQ(31, a.oled->GetIcon(2));
}

// A master key changes no slot and marks nothing; its getters fail in the slot lookup.
TEST(IconButtonsTest, MasterKeysCarryNoIcon)
{
    Panel a(ModuleType::A_10Buttons);
    for (uint16_t key = 0; key < 5; ++key) {
        a.buttons.SetIcon(key, 48, 48);
        a.buttons.SetTopIcon(key, 48, 48);
        a.buttons.SetBottomIcon(key, 48, 48);
        a.buttons.ToggleIcon(key);
        a.buttons.ToggleTopIcon(key);
        a.buttons.ToggleBottomIcon(key);
    }
    // The A_10Buttons display has 20 slots, a top and a bottom one for each of ten buttons.
    EXPECT_EQ(std::vector<uint16_t>(20, 0), a.oled->GetIcons());
    EXPECT_FALSE(a.oled->IsDirty());

    try {
        // The getter has no master check of its own: 2 - 5 = -3 wraps to 65533 in 16 unsigned
        // bits. The lookup therefore sees a huge key and throws, where a negative one would have
        // returned -1.
        a.buttons.GetIcon(2);
        ADD_FAILURE() << "a master key has an icon";
    } catch (const PreCondition& e) {
        EXPECT_STREQ("PreCondition key < GetKeysCount(type) A 10Buttons 65533", e.what());
    }
    EXPECT_THROW(a.buttons.GetTopIcon(0), PreCondition);
    EXPECT_THROW(a.buttons.GetBottomIcon(4), PreCondition);
}
