// The module lookup over modules of every type: kind names, key names, icon names and numbers, and the listing order.
#include "Oru/DevireController/TestDriver/Operations/Modules.h"

#include "support/ExceptionText.h"
#include "support/FakePanel.h"

#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/IconHelper.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/IconNames.h"
#include "Oru/Wy/Core/Exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Oru::DevireController;
using Features::IconButtonsFeature;
using Oru::Testing::WhatOf;
using PreCondition = Oru::Wy::Core::Exception::PreCondition;

// Looks up modules, keys and icons on a fake panel by kind name, type, position, key name and icon
// name or number. Tests connect modules through panel, and modules reads them through the panel's
// controller, so the order of Add calls matters to the results. Find calls report a miss through a
// null module, while Get calls throw a precondition. Key lookups count keys, but button lookups
// count icon slots, two to a key: the top icon of key n is slot 2n and the bottom icon is 2n + 1.
constexpr ModulePosition TopLeft = ModulePosition::Top | ModulePosition::Left;
constexpr ModulePosition TopLeftInternal = TopLeft | ModulePosition::Internal;
// Without the Top and Left flags a position means bottom right, so Internal alone is enough.
constexpr ModulePosition BottomRightInternal = ModulePosition::Internal;

// Names 40 "Cam1" and 41 "Cam2", as a pack at sector 6 would.
void PublishCams()
{
    // A number's name is found by its place in idToName. The first 40 entries therefore have to be
    // filled, with the names IconHelper gives, before Cam1 can land at 40 and Cam2 at 41.
    auto tables = std::make_shared<IconNameTables>();
    for (unsigned id = 0; id < 40; ++id)
        tables->idToName.emplace_back(Features::IconHelper::GetString(id));
    tables->idToName.insert(tables->idToName.end(), {"Cam1", "Cam2"});
    tables->nameToId = {{"Cam1", 40}, {"Cam2", 41}};
    SetIconNameTables(std::move(tables));
}

class ModulesTest : public ::testing::Test
{
protected:
    // The listing hands out references, while the tests compare the pointers that Add returned, so
    // each reference is turned back into its shared pointer.
    std::vector<std::shared_ptr<Module>> Sorted() const
    {
        std::vector<std::shared_ptr<Module>> order;
        modules.ConstEnumerateSorted([&](const Module& module) { order.push_back(Shared(module)); });
        return order;
    }

    // Compares addresses, not contents, so two modules of one type stay apart. A module that is
    // not on the panel gives null.
    std::shared_ptr<Module> Shared(const Module& module) const
    {
        for (const auto& listed : modules)
            if (listed.get() == &module)
                return listed;
        return nullptr;
    }

    Oru::Testing::FakePanel panel;
    Modules modules{panel.controller};
};

} // namespace

TEST_F(ModulesTest, NoModules)
{
    EXPECT_EQ(0, modules.GetCount());
    EXPECT_TRUE(modules.begin() == modules.end());
    EXPECT_EQ(nullptr, modules.FindModule("Jog"));
    EXPECT_EQ(nullptr, modules.FindModule(ModuleType::All));
    EXPECT_EQ("PreCondition found != nullptr -> Module not found Jog",
              WhatOf<PreCondition>([&] { modules.GetModule("Jog"); }, "none"));
    // A missing key has slot 0xFFFF but a missing button has slot 0, which is also a real slot.
    // Callers have to test the module pointer, not the slot.
    const Button key = modules.FindKey("S1");
    EXPECT_EQ(nullptr, key.module);
    EXPECT_EQ(0xFFFF, key.slot);
    const Button icon = modules.FindButton(5);
    EXPECT_EQ(nullptr, icon.module);
    EXPECT_EQ(0, icon.slot);
    EXPECT_EQ(nullptr, modules.FindButton("S1").module);
    EXPECT_EQ("PreCondition found -> Button not found S1",
              WhatOf<PreCondition>([&] { modules.GetButton("S1"); }, "none"));
    int calls = 0;
    modules.ConstEnumerateSorted([&](const Module&) { ++calls; });
    EXPECT_EQ(0, calls);
}

// Test systems address modules by kind names; letter case matters.
TEST_F(ModulesTest, ModulesByKindName)
{
    // The cases name a module by its index in this list, and -1 stands for no match. E_10Buttons
    // and F_4Buttons are both special-keys modules; "S" finds the one at index 4, which was
    // connected first.
    const std::vector<std::shared_ptr<Module>> panelModules = {
        panel.Add(ModuleType::A_10Buttons), panel.Add(ModuleType::D_Jog),       panel.Add(ModuleType::C_TBar),
        panel.Add(ModuleType::B_7Buttons),  panel.Add(ModuleType::E_10Buttons), panel.Add(ModuleType::F_4Buttons),
    };
    const struct
    {
        const char* name;
        int module;
    } cases[] = {
        {"dial", 1},    {"Dial", 1},      {"Dial2", 1},     {"Jog", 1},   {"Jog7", 1},        {"DIAL", -1},
        {"jog", -1},    {"lever", 2},     {"TBar", 2},      {"Lever-5x1", 2}, {"Lever", 2},   {"tbar", -1},
        {"LEVER", -1},  {"W", 3},         {"F5-W7", 3},     {"S", 4},     {"SpecialKeys", 4}, {"F5-2x5", 0},
        {"f5-2x5", -1}, {"", -1},         {"Unknown", -1},  {"A", -1},
    };
    for (const auto& c : cases) {
        // The index is used when it is not negative, so -1 never reaches the conversion to an
        // unsigned size.
        const auto expected = c.module < 0 ? nullptr : panelModules[static_cast<std::size_t>(c.module)];
        EXPECT_EQ(expected, modules.FindModule(c.name)) << c.name;
    }
    EXPECT_EQ(panelModules[2], modules.GetModule("TBar"));
    EXPECT_EQ(6, modules.GetCount());
}

TEST_F(ModulesTest, ModulesByTypeAndPosition)
{
    const auto top = panel.Add(ModuleType::A_10Buttons, TopLeft);
    const auto bottom = panel.Add(ModuleType::A_10Buttons, BottomRightInternal);
    EXPECT_EQ(top, modules.FindModule(ModuleType::A_10Buttons));
    // The module was connected as internal and is found with the external position of the same
    // corner. Asked by type alone, the lookup gave the one connected first.
    EXPECT_EQ(bottom, modules.FindModule(ModuleType::A_10Buttons, ModulePosition::BottomRightExternal));
    EXPECT_EQ(nullptr, modules.FindModule(ModuleType::B_7Buttons));
}

TEST_F(ModulesTest, SortedListingPutsSpecialKeysFirst)
{
    // The special-keys module is connected last and at the bottom right, so neither connection
    // order nor position can explain why it leads.
    const auto topLeft = panel.Add(ModuleType::A_10Buttons, TopLeftInternal);
    const auto bottomRight = panel.Add(ModuleType::A_10Buttons, BottomRightInternal);
    const auto special = panel.Add(ModuleType::F_4Buttons, BottomRightInternal);
    EXPECT_EQ((std::vector<std::shared_ptr<Module>>{special, topLeft, bottomRight}), Sorted());
}

// Of two special-keys modules, and of two at one position, the later connected comes first.
TEST_F(ModulesTest, SortedListingPutsTheLaterOfEqualsFirst)
{
    const auto first = panel.Add(ModuleType::A_10Buttons, TopLeft);
    const auto e = panel.Add(ModuleType::E_10Buttons);
    const auto bottom = panel.Add(ModuleType::B_7Buttons, ModulePosition::BottomRightExternal);
    const auto second = panel.Add(ModuleType::A_10Buttons, TopLeft);
    const auto f = panel.Add(ModuleType::F_4Buttons);
    // Connected in the order first, e, bottom, second, f. Sorting puts the special keys in front,
    // then the top left pair, then bottom right, while ConstEnumerate below keeps the order of
    // connection.
    EXPECT_EQ((std::vector<std::shared_ptr<Module>>{f, e, second, first, bottom}), Sorted());

    std::vector<std::shared_ptr<Module>> listed;
    modules.ConstEnumerate([&](const Module& module) { listed.push_back(Shared(module)); });
    EXPECT_EQ((std::vector<std::shared_ptr<Module>>{first, e, bottom, second, f}), listed);
}

TEST_F(ModulesTest, KeysByName)
{
    const auto icons = panel.Add(ModuleType::A_10Buttons);
    const auto special = panel.Add(ModuleType::E_10Buttons);
    // Slots are key indexes here: S2 is index 1 and S10 is index 9. SHIFT is a second name for
    // S2's key, letter case counts, and S11 is past the ten keys.
    const struct
    {
        const char* name;
        std::shared_ptr<Module> module;
        uint16_t slot;
    } cases[] = {
        {"A", icons, 10}, {"F1", icons, 0},     {"S2", special, 1}, {"SHIFT", special, 1},
        {"S10", special, 9}, {"a", nullptr, 0xFFFF}, {"S11", nullptr, 0xFFFF},
    };
    for (const auto& c : cases) {
        const Button found = modules.FindKey(c.name);
        EXPECT_EQ(c.module, found.module) << c.name;
        EXPECT_EQ(c.slot, found.slot) << c.name;
    }
    // The special-keys module's number parser has its say.
    EXPECT_THROW(modules.FindKey("Stop"), PreCondition);
}

TEST_F(ModulesTest, ButtonsByIconNumber)
{
    panel.Add(ModuleType::E_10Buttons);
    panel.Add(ModuleType::D_Jog);
    const auto icons = panel.Add(ModuleType::A_10Buttons);
    // The bottom icon of key 7 is slot 2 * 7 + 1 = 15. The key is given icon 40 and is found under
    // 41 as well. The two modules connected earlier have to be passed over to get to it.
    icons->Get<IconButtonsFeature>().SetBottomIcon(7, 40, 40);
    const Button found = modules.FindButton(41);
    EXPECT_EQ(icons, found.module);
    EXPECT_EQ(15, found.slot);
    // The number is taken as 16 bits.
    EXPECT_EQ(15, modules.FindButton(0x10000 + 40).slot);
    EXPECT_EQ(nullptr, modules.FindButton(300).module);
}

// Icon names come first on icon modules; key names must keep working there and elsewhere.
TEST_F(ModulesTest, ButtonsByIconOrKeyName)
{
    // The names have to be published before the lookups, since Cam1 and Cam2 are not key names.
    PublishCams();
    const auto special = panel.Add(ModuleType::E_10Buttons);
    const auto lever = panel.Add(ModuleType::C_TBar);
    const auto icons = panel.Add(ModuleType::A_10Buttons);
    lever->Get<IconButtonsFeature>().SetBottomIcon(2, 40, 40);
    // Cam1 is the bottom icon of key 2 on the lever, slot 5. The others match by key name, which
    // gives the key's top slot: S3 is key 2 and slot 4, and A is key 10 and slot 20. Cam2 finds
    // the same key as Cam1.
    const struct
    {
        const char* name;
        std::shared_ptr<Module> module;
        uint16_t slot;
    } cases[] = {
        {"Cam1", lever, 5}, {"S3", special, 4}, {"L2", lever, 2}, {"F2", icons, 2},
        {"A", icons, 20},   {"Cam2", lever, 5}, {"Nope", nullptr, 0},
    };
    for (const auto& c : cases) {
        const Button found = modules.FindButton(c.name);
        EXPECT_EQ(c.module, found.module) << c.name;
        EXPECT_EQ(c.slot, found.slot) << c.name;
    }
    EXPECT_EQ(lever, modules.GetButton("Cam1").module);
    EXPECT_EQ("PreCondition found -> Button not found Nope",
              WhatOf<PreCondition>([&] { modules.GetButton("Nope"); }, "none"));
}

TEST_F(ModulesTest, SlotOfANameOnOneModule)
{
    PublishCams();
    const auto icons = panel.Add(ModuleType::A_10Buttons);
    icons->Get<IconButtonsFeature>().SetTopIcon(9, 41, 41);
    // Cam2 is the top icon of key 9, slot 18, and B is key 11, slot 22. A miss gives -2 on a
    // module with keys and -1 on the dial, so a caller has to treat any negative number as not
    // found. Modules added while the table is built do not disturb the other cases, because this
    // lookup is given one module.
    const struct
    {
        const char* name;
        std::shared_ptr<Module> module;
        const char* key;
        int slot;
    } cases[] = {
        {"IconShown", icons, "Cam2", 18},
        {"KeyOnIconModule", icons, "B", 22},
        {"PackIconNotShownNorKey", panel.Add(ModuleType::B_7Buttons), "Cam1", -2},
        {"NoKey", panel.Add(ModuleType::E_10Buttons), "Menus", -2},
        {"NeitherFeature", panel.Add(ModuleType::D_Jog), "Jog", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.slot, FindButton(*c.module, c.key)) << c.name;
}
