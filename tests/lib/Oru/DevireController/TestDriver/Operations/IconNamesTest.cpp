// Icon names by id and ids by name, and the icon lookups over the icon buttons of modules with displays.
#include "Oru/DevireController/TestDriver/Operations/IconNames.h"

#include "support/ExceptionText.h"
#include "support/FakePanel.h"

#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/IconHelper.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/Wy/Core/Exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace Oru::DevireController;
using Features::IconButtonsFeature;
using Features::IconHelper;
using Oru::Testing::WhatOf;
using PreCondition = Oru::Wy::Core::Exception::PreCondition;

// Publishes tables as a reading of a pack would: built-in names below
// `first`, then `names` from `first` on.
void Publish(int first, const std::vector<std::string>& names)
{
    // An id is the position in idToName, while nameToId takes only the names passed in. That split
    // is why a built-in name can be read by id but not looked up by name.
    auto tables = std::make_shared<IconNameTables>();
    // This fill must come before the names are appended: with `first` 10 it takes positions 0 to
    // 9, so names[0] lands on id 10, the same id the second loop enters in nameToId.
    for (int id = 0; id < first; ++id)
        tables->idToName.emplace_back(IconHelper::GetString(static_cast<unsigned>(id)));
    for (std::size_t k = 0; k < names.size(); ++k) {
        tables->idToName.push_back(names[k]);
        // Assignment overwrites an earlier entry, so {"Cam1", "Cam2", "Cam1"} from 10 first gives
        // Cam1 the id 10 and then 12.
        tables->nameToId[names[k]] = first + static_cast<int>(k);
    }
    SetIconNameTables(std::move(tables));
}

} // namespace

TEST(IconNamesTest, NamesWithoutAPackAreTheBuiltInOnes)
{
    EXPECT_EQ("empty", GetIconName(0));
    EXPECT_EQ(IconHelper::GetString(5), GetIconName(5));
    // 211 is the last built-in id; from 212 up to the 16-bit maximum the answer is "Undefined".
    EXPECT_EQ("VAR_MAX_Selected", GetIconName(211));
    EXPECT_EQ("Undefined", GetIconName(212));
    EXPECT_EQ("Undefined", GetIconName(0xFFFF));
    EXPECT_EQ(-1, GetIconIndex(std::string("empty")));
}

TEST(IconNamesTest, PackNamesFromTheFirstIdOn)
{
    Publish(10, {"Cam1", "Cam2", "Cam1"});
    EXPECT_EQ("empty", GetIconName(0));
    EXPECT_EQ(IconHelper::GetString(9), GetIconName(9));
    EXPECT_EQ("Cam1", GetIconName(10));
    EXPECT_EQ("Cam2", GetIconName(11));
    // Past the pack the built-in names answer again.
    EXPECT_EQ(IconHelper::GetString(13), GetIconName(13));
    EXPECT_EQ("Undefined", GetIconName(300));
    // A repeated name keeps its last id; the built-in names are no entries.
    EXPECT_EQ(12, GetIconIndex(std::string("Cam1")));
    EXPECT_EQ(11, GetIconIndex(std::string_view("Cam2")));
    EXPECT_EQ(-1, GetIconIndex(std::string("empty")));
}

// An unknown name must neither be answered with an icon id nor end up in the name listing.
TEST(IconNamesTest, UnknownNameIsNotEntered)
{
    // With `first` 0 there are no built-in entries, so Cam1 is id 0 and the map holds exactly one
    // name.
    Publish(0, {"Cam1"});
    const auto before = GetIconNameTables();
    EXPECT_EQ(-1, GetIconIndex(std::string("S2")));
    // The lookup is case-sensitive: "cam1" does not match "Cam1".
    EXPECT_EQ(-1, GetIconIndex(std::string_view("cam1")));
    // This compares the published pointer, so it catches a replaced table. An insertion into the
    // same map would leave the pointer equal, which is why the size is checked as well.
    EXPECT_EQ(before, GetIconNameTables());
    EXPECT_EQ(1u, GetIconNameTables()->nameToId.size());
}

TEST(IconNamesTest, NullPublishesEmptyTables)
{
    Publish(0, {"Cam1"});
    // Null is turned into empty tables and not stored, so callers may dereference
    // GetIconNameTables() without a check.
    SetIconNameTables(nullptr);
    EXPECT_TRUE(GetIconNameTables()->idToName.empty());
    EXPECT_EQ(-1, GetIconIndex(std::string("Cam1")));
}

namespace {

// No case asks for this id or its neighbour 501, so a filled key can match neither exactly nor as
// a twin.
constexpr uint16_t Filler = 500;

struct IconCase
{
    const char* name;
    ModuleType type;
    // key, top, bottom: the other icon keys show Filler on both halves.
    std::vector<std::tuple<uint16_t, uint16_t, uint16_t>> shown;
    uint16_t asked;
    // Expected result of the exact lookup: twice the key, plus one for the bottom half, or -1 when
    // nothing matches. Key 7 bottom gives 15.
    int exact;
    // Expected result when the twin also counts. Twins are an even plain id and the odd selected
    // id after it, such as 6 and 7.
    int found;
};

class IconLookupTest : public ::testing::TestWithParam<IconCase>
{
protected:
    // The returned reference belongs to a module held by `panel`, so it stays usable for as long
    // as the fixture does.
    IconButtonsFeature& Arrange(const IconCase& c)
    {
        auto& icons = panel.Add(c.type)->Get<IconButtonsFeature>();
        const int count = icons.GetKeys()->GetCount();
        // Keys before the first icon button are skipped. A lever module starts at key 0, the
        // ten-button modules at a later key.
        for (int key = icons.GetFirstIconButton(); key < count; ++key) {
            icons.SetTopIcon(static_cast<uint16_t>(key), Filler, Filler);
            icons.SetBottomIcon(static_cast<uint16_t>(key), Filler, Filler);
        }
        // The case's icons go on after the filler; in the other order the filler would wipe them
        // out.
        for (const auto& [key, top, bottom] : c.shown) {
            icons.SetTopIcon(key, top, top);
            icons.SetBottomIcon(key, bottom, bottom);
        }
        return icons;
    }

    Oru::Testing::FakePanel panel;
};

} // namespace

TEST_P(IconLookupTest, ExactThenSelectedTwin)
{
    const IconButtonsFeature& icons = Arrange(GetParam());
    EXPECT_EQ(GetParam().exact, FindExactIcon(icons, GetParam().asked));
    EXPECT_EQ(GetParam().found, FindIcon(icons, GetParam().asked));
}

// In ExactBeatsAnEarlierTwin key 5 shows 7, the twin of 6, at index 10, yet key 9 shows 6 itself
// on its bottom half, so both lookups give 2 * 9 + 1 = 19. A twin is taken only when no exact
// match exists on the whole module.
INSTANTIATE_TEST_SUITE_P(
    Cases, IconLookupTest,
    ::testing::Values(
        IconCase{"TopOfFirstIconKey", ModuleType::A_10Buttons, {{5, 7, Filler}}, 7, 10, 10},
        IconCase{"SelectedShownPlainAsked", ModuleType::A_10Buttons, {{6, 7, Filler}}, 6, -1, 12},
        IconCase{"PlainShownSelectedAsked", ModuleType::A_10Buttons, {{7, Filler, 40}}, 41, -1, 15},
        IconCase{"BothHalvesGiveTheTop", ModuleType::A_10Buttons, {{8, 6, 6}}, 6, 16, 16},
        IconCase{"ExactBeatsAnEarlierTwin", ModuleType::A_10Buttons, {{5, 7, Filler}, {9, Filler, 6}}, 6, 19, 19},
        IconCase{"FirstButtonWins", ModuleType::G_10ButtonsV2, {{5, Filler, 20}, {6, 20, Filler}}, 20, 11, 11},
        IconCase{"LastKeyOfF5W7", ModuleType::B_7Buttons, {{11, Filler, 30}}, 30, 23, 23},
        IconCase{"LeverIconsStartAtKeyZero", ModuleType::C_TBar, {{0, 8, Filler}}, 8, 0, 0},
        IconCase{"NotShown", ModuleType::A_10Buttons, {}, 300, -1, -1}),
    [](const ::testing::TestParamInfo<IconCase>& info) { return std::string(info.param.name); });

TEST(IconLookupByNameTest, PackNameFindsItsButton)
{
    Oru::Testing::FakePanel panel;
    auto& icons = panel.Add(ModuleType::A_10Buttons)->Get<IconButtonsFeature>();
    // Cam1 becomes id 40 and Cam2 id 41, an even and odd pair, so the two names are twins of each
    // other.
    Publish(40, {"Cam1", "Cam2"});
    icons.SetBottomIcon(7, 41, 41);
    EXPECT_EQ(15, FindIcon(icons, "Cam2"));
    // Cam1 (40) is the plain twin of what key 7 shows.
    EXPECT_EQ(15, FindIcon(icons, "Cam1"));
    // An unknown name throws, unlike a known name that no button shows: the -1 from the name
    // lookup fails the precondition before the buttons are searched.
    EXPECT_EQ("PreCondition icon >= 0 Unknown icon Nope",
              WhatOf<PreCondition>([&] { FindIcon(icons, "Nope"); }, "none"));
}
