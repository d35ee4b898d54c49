// The key and module-kind names for every key count, their parsing, and the names within modules of every type.
#include "Oru/DevireController/TestDriver/Operations/KeyNames.h"

#include "support/ExceptionText.h"
#include "support/FakeModuleInformation.h"
#include "support/FakePanel.h"
#include "support/ScriptedCommunication.h"

#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/Button.h"
#include "Oru/Wy/Core/Exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Oru::DevireController;
using Features::KeysFeature;
using Oru::Testing::WhatOf;
using PreCondition = Oru::Wy::Core::Exception::PreCondition;

using Names = std::vector<std::string>;

// Checks the names of keys and module kinds against tables, first by bare key count, then through
// KeysFeature and at last through whole modules of a fake panel. The key count alone selects the
// set of names: 0 is the jog, 5 the lever, 10 the special keys, 12 and 15 the two F-key layouts.
// FindKey leads from a name back to its index, and a round trip ties both directions together.
// Refusals are compared by the exact text of the PreCondition exception.
Names AllKeyNames(int count)
{
    Names names;
    for (int index = 0; index < count; ++index)
        names.push_back(GetKeyName(count, index));
    return names;
}

// A module without features, whose own name is "Probe".
std::shared_ptr<Module> BareModule()
{
    // The name is overridden so that a test can tell when it was taken from the module information
    // and not derived from features.
    class Named : public Oru::Testing::FakeModuleInformation
    {
    public:
        Named() : FakeModuleInformation(ModuleType::A_10Buttons, ModulePosition::Top) {}
        std::string GetName() const override { return "Probe"; }
    };
    // Being static, the callback outlives this function, however the module holds on to it.
    static const ButtonsUpdatedCallback ignore = [](const Module&) {};
    return Module::Create(std::make_unique<Oru::Testing::ScriptedCommunication>(), std::make_shared<Named>(), ignore,
                          nullptr);
}

} // namespace

// Every key of every module kind must carry the name that test systems write into key commands.
TEST(KeyNamesTest, EveryKeyOfEveryCount)
{
    // The position in each list is the key index. With 15 keys the rows do not run in alphabetical
    // order: F1 to F5 are 0 to 4, F to J are 5 to 9, and A to E are 10 to 14.
    const struct
    {
        const char* name;
        int count;
        Names keys;
    } cases[] = {
        {"Lever", 5, {"L1", "L2", "L3", "L4", "L5"}},
        {"SpecialKeys", 10, {"Menu", "Shift", "S3", "S4", "S5", "S6", "S7", "S8", "Clear", "Enter"}},
        {"F5W7", 12, {"F6", "F7", "F8", "F9", "F10", "W1", "W2", "W3", "W4", "W5", "W6", "W7"}},
        {"F52x5", 15, {"F1", "F2", "F3", "F4", "F5", "F", "G", "H", "I", "J", "A", "B", "C", "D", "E"}},
        {"Other", 3, {"Unknown 0", "Unknown 1", "Unknown 2"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.keys, AllKeyNames(c.count)) << c.name;
    EXPECT_EQ("Jog", GetKeyName(0, 0));
    // Seven is no known key count. The seven-button module type has 12 keys, as the module table
    // further down shows with its index 11.
    EXPECT_EQ("Unknown 3", GetKeyName(7, 3));
}

TEST(KeyNamesTest, IndexOutsideTheCountIsRefused)
{
    // The index equal to the count is the first one refused. The jog has count 0 but still one
    // name at index 0, so it needs a check of its own.
    const struct
    {
        const char* name;
        int count;
        int index;
        const char* message;
    } cases[] = {
        {"LeverPastEnd", 5, 5, "PreCondition index < count"},
        {"F52x5PastEnd", 15, 15, "PreCondition index < count"},
        {"SpecialPastEnd", 10, 10, "PreCondition index < count"},
        {"JogSecondKey", 0, 1, "PreCondition index == 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.message, WhatOf<PreCondition>([&] { GetKeyName(c.count, c.index); }, "none")) << c.name;
    EXPECT_EQ("PreCondition index < count", WhatOf<PreCondition>([] { GetSpecialKeyName(10, 10); }, "none"));
    // The range is checked even for a count that has no special names, before any "Unknown" is
    // returned.
    EXPECT_EQ("PreCondition index < count", WhatOf<PreCondition>([] { GetSpecialKeyName(4, 4); }, "none"));
}

TEST(KeyNamesTest, SpecialKeyNamesOfOtherCountsAreUnknown)
{
    EXPECT_EQ("S3", GetSpecialKeyName(10, 2));
    // Unlike GetKeyName, this function knows only the names of the ten special keys. For 15 keys
    // index 2 is "Unknown 2" here and not "F3".
    EXPECT_EQ("Unknown 2", GetSpecialKeyName(15, 2));
    EXPECT_EQ("Enter", GetSpecialKeyName(KeysFeature(10), 9));
}

TEST(KeyNamesTest, ModuleKindNames)
{
    // Any other count, even a negative one, gives "Unknown" and raises nothing.
    const struct
    {
        int count;
        const char* name;
    } cases[] = {{0, "Jog"}, {5, "Lever-5x1"}, {10, "SpecialKeys"}, {12, "F5-W7"}, {15, "F5-2x5"},
                 {4, "Unknown"}, {-1, "Unknown"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.name, GetModuleNameWithKeys(c.count)) << c.count;
    EXPECT_EQ("F5-W7", GetName(KeysFeature(12)));
    EXPECT_TRUE(IsF5W7(KeysFeature(12)));
    EXPECT_FALSE(IsF5W7(KeysFeature(15)));
    EXPECT_TRUE(IsSpecial(10));
    EXPECT_FALSE(IsSpecial(12));
}

// The command thread holds a modifier while it presses the next key: only the exact names count.
TEST(KeyNamesTest, ModifiersAreExactNames)
{
    // "S2" and "S9" are the numbered names of Shift and Clear, whose indexes are 1 and 8.
    for (const char* name : {"Shift", "S2", "Clear", "S9"})
        EXPECT_TRUE(IsModifier(name)) << name;
    // "SHIFT" and "CLEAR" are no modifiers here, although the search for special keys below does
    // find them.
    for (const char* name : {"SHIFT", "CLEAR", "shift", "S3", "Enter", "Menu", "", "Shift+"})
        EXPECT_FALSE(IsModifier(name)) << name;
}

TEST(KeyNamesTest, SpecialKeysByNameOrNumber)
{
    const KeysFeature keys(10);
    // The number after "S" counts from one, so "S10" is index 9, while "S0", "S11" and "S-1" fall
    // outside and give -1. Names match in capitals or with a leading capital, not in small
    // letters. Characters after the number are ignored: "S4x" is read as 4 and gives index 3.
    const struct
    {
        const char* name;
        int index;
    } cases[] = {
        {"Menu", 0},  {"MENU", 0},  {"Shift", 1}, {"SHIFT", 1}, {"Clear", 8}, {"CLEAR", 8}, {"Enter", 9},
        {"ENTER", 9}, {"S1", 0},    {"S2", 1},    {"S9", 8},    {"S10", 9},   {"S3", 2},    {"S0", -1},
        {"S11", -1},  {"S-1", -1},  {"shift", -1}, {"menu", -1}, {"", -1},   {"F1", -1},
        {"A", -1},    {"S4x", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.index, FindSpecialKey(keys, c.name)) << c.name;
        // With ten keys the general search follows the same rules as the special one.
        EXPECT_EQ(c.index, FindKey(keys, c.name)) << c.name;
    }
}

// "S" must be followed by a number: the number parser's precondition is kept.
TEST(KeyNamesTest, SpecialKeyNameWithoutNumberRaisesTheParsersPrecondition)
{
    const KeysFeature keys(10);
    // Everything after the "S" goes to the number parser, so "Stop" fails on "top". Callers must
    // expect an exception for such names and not the -1 of other unknown ones.
    EXPECT_EQ("PreCondition isdigit(first) || first == '-' top",
              WhatOf<PreCondition>([&] { FindKey(keys, "Stop"); }, "none"));
    EXPECT_EQ("PreCondition !text.empty()", WhatOf<PreCondition>([&] { FindKey(keys, "S"); }, "none"));
    // A misspelt modifier that begins with S is read as a number too.
    EXPECT_EQ("PreCondition isdigit(first) || first == '-' hift ",
              WhatOf<PreCondition>([&] { FindKey(keys, "Shift "); }, "none"));
    // The special search insists on ten keys, while FindKey accepts the other counts too.
    EXPECT_EQ("PreCondition IsSpecial(keys.GetCount())",
              WhatOf<PreCondition>([] { FindSpecialKey(KeysFeature(15), "Menu"); }, "none"));
}

TEST(KeyNamesTest, FindKeyIsExactOnOtherCounts)
{
    // Here the whole name has to match, including its case: "F" is index 5 and not the start of
    // "F1", and "F11" finds nothing. "Jog" is not found with no keys, though GetKeyName(0, 0)
    // returns it. Placeholder names such as "Unknown 1" are found like others.
    const struct
    {
        const char* name;
        int count;
        const char* key;
        int index;
    } cases[] = {
        {"UpperA", 15, "A", 10}, {"LowerA", 15, "a", -1}, {"F5", 15, "F5", 4},   {"J", 15, "J", 9},
        {"F6On15", 15, "F6", -1}, {"W1", 12, "W1", 5},   {"F10", 12, "F10", 4}, {"F1On12", 12, "F1", -1},
        {"L5", 5, "L5", 4},      {"L6", 5, "L6", -1},    {"Prefix", 15, "F", 5}, {"Longer", 15, "F11", -1},
        {"Empty", 15, "", -1},   {"NoKeys", 0, "Jog", -1}, {"Unknown", 3, "Unknown 1", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.index, FindKey(KeysFeature(c.count), c.key)) << c.name;
}

// Every generated name must lead back to its own key.
TEST(KeyNamesTest, EveryNameFindsItsKey)
{
    // With ten keys this also covers the numbered names: "S3" is read as number 3 and leads back
    // to index 2.
    for (int count : {5, 10, 12, 15}) {
        const KeysFeature keys(count);
        for (int index = 0; index < count; ++index)
            EXPECT_EQ(index, FindKey(keys, GetKeyName(keys, index))) << count << " " << index;
    }
}

class KeyNamesModuleTest : public ::testing::Test
{
protected:
    Oru::Testing::FakePanel panel;
};

TEST_F(KeyNamesModuleTest, NamesWithinModulesOfEveryType)
{
    // The number in a type's name is not its key count. The four-button type uses the ten special
    // names up to index 9, and the ten-button type A reaches "A" at index 10 of 15.
    const struct
    {
        ModuleType type;
        const char* module;
        int index;
        const char* key;
    } cases[] = {
        {ModuleType::A_10Buttons, "F5-2x5", 10, "A"}, {ModuleType::G_10ButtonsV2, "F5-2x5", 0, "F1"},
        {ModuleType::B_7Buttons, "F5-W7", 11, "W7"},  {ModuleType::C_TBar, "Lever-5x1", 4, "L5"},
        {ModuleType::D_Jog, "Jog", 0, "Jog"},         {ModuleType::E_10Buttons, "SpecialKeys", 1, "Shift"},
        {ModuleType::F_4Buttons, "SpecialKeys", 9, "Enter"},
    };
    for (const auto& c : cases) {
        const auto module = panel.Add(c.type);
        EXPECT_EQ(c.module, GetName(*module)) << ModuleTypeHelper::ToString(c.type);
        EXPECT_EQ(c.key, GetKeyName(*module, c.index)) << ModuleTypeHelper::ToString(c.type);
        // Where a module has buttons, the overloads for its buttons and its LEDs must agree with
        // the name given for the module.
        if (module->Has<Features::ButtonsFeature>()) {
            EXPECT_EQ(c.key, GetKeyName(module->Get<Features::ButtonsFeature>(), c.index));
            EXPECT_EQ(c.key, GetKeyName(module->Get<Features::ILedsFeature>(), c.index));
        }
    }
}

// A lever module's keys are named by the lever rule, also past its key count; a jog module has one name.
TEST_F(KeyNamesModuleTest, LeverAndJogNamesAreNotRangeChecked)
{
    // Index 6 gives "L7" although the lever has five keys. The overload that takes a bare count
    // refuses index 5 already.
    EXPECT_EQ("L7", GetKeyName(*panel.Add(ModuleType::C_TBar), 6));
    EXPECT_EQ("Jog", GetKeyName(*panel.Add(ModuleType::D_Jog), 3));
}

TEST_F(KeyNamesModuleTest, ModuleWithoutKeysOrDial)
{
    const auto bare = BareModule();
    // Without keys or a dial to judge by, the name falls back to the module information, whereas a
    // key name cannot be made up and is refused.
    EXPECT_EQ("Probe", GetName(*bare));
    EXPECT_EQ("PreCondition m.Has<KeysFeature>()", WhatOf<PreCondition>([&] { GetKeyName(*bare, 0); }, "none"));
}

// A lever module whose keys feature has another count is only "Lever".
TEST_F(KeyNamesModuleTest, LeverWithOtherKeyCount)
{
    const auto lever = BareModule();
    // Three keys match no lever layout, so the lever feature alone decides and the "-5x1" ending
    // is left out.
    lever->AddFeature(std::make_shared<KeysFeature>(3));
    lever->AddFeature(std::make_shared<Features::LeverFeature>());
    EXPECT_EQ("Lever", GetName(*lever));
}

TEST_F(KeyNamesModuleTest, ButtonNamesFromIconSlots)
{
    const auto module = panel.Add(ModuleType::A_10Buttons);
    // Each key has two icon slots, so the key index is half the slot number. An even slot is the
    // top icon and adds "Shift+". Slot 21 is key 10, "A"; slot 20 is the same key with Shift; slot
    // 11 is key 5, "F".
    const struct
    {
        uint16_t slot;
        const char* name;
    } cases[] = {{21, "A"}, {20, "Shift+A"}, {11, "F"}, {0, "Shift+F1"}, {29, "E"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.name, GetKeyName(Button{module, c.slot})) << c.slot;
    // A button without a module still gets a name, so no caller has to check for null first.
    EXPECT_EQ("Unknown", GetKeyName(Button{nullptr, 21}));
    // The slot rule holds for the jog as well: slot 0 is even and brings the "Shift+" with it.
    EXPECT_EQ("Shift+Jog", GetKeyName(Button{panel.Add(ModuleType::D_Jog), 0}));
}
