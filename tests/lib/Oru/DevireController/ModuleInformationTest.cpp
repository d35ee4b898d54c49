// The common part of module information records and the presentation order of module lists.
#include "Oru/DevireController/ModuleInformation.h"

#include "support/FakeModuleInformation.h"

#include <gtest/gtest.h>

#include <list>
#include <string>

using namespace Oru::DevireController;
using Oru::Testing::FakeModuleInformation;

// The internal mark is the flag worth 2 in the position value, whatever the other flags say: 2 and
// 14 (8 + 4 + 2) have it, 12 (8 + 4) does not.
TEST(ModuleInformationTest, KeepsTheUsbIdsAndReadsTheInternalBit)
{
    const FakeModuleInformation internal(ModuleType::A_10Buttons, static_cast<ModulePosition>(2), 0x04D8, 0xF04F);
    EXPECT_EQ(0x04D8, internal.GetVendorId());
    EXPECT_EQ(0xF04F, internal.GetProductId());
    EXPECT_TRUE(internal.IsInternal());
    EXPECT_TRUE(FakeModuleInformation(ModuleType::A_10Buttons, static_cast<ModulePosition>(14)).IsInternal());
    EXPECT_FALSE(FakeModuleInformation(ModuleType::A_10Buttons, static_cast<ModulePosition>(12)).IsInternal());
    EXPECT_FALSE(FakeModuleInformation(ModuleType::A_10Buttons, ModulePosition::Any).IsInternal());
}

// A module of type E or F on the left precedes the right one whatever the positions are, so E at
// 14 and F at 0 precede each other. With an A, B or C module on the left, an E on the right wins,
// and otherwise the higher position goes first: A at 14 comes before B at 2.
TEST(ModuleInformationTest, OrderPutsKeyModulesFirstThenHigherPositions)
{
    using P = ModulePosition;
    const struct
    {
        ModuleType aType;
        int aPosition;
        ModuleType bType;
        int bPosition;
        bool aFirst;
    } cases[] = {
        {ModuleType::E_10Buttons, 0, ModuleType::A_10Buttons, 14, true},
        {ModuleType::A_10Buttons, 14, ModuleType::E_10Buttons, 0, false},
        {ModuleType::F_4Buttons, 0, ModuleType::E_10Buttons, 14, true},
        {ModuleType::E_10Buttons, 14, ModuleType::F_4Buttons, 0, true},
        {ModuleType::A_10Buttons, 14, ModuleType::B_7Buttons, 2, true},
        {ModuleType::B_7Buttons, 2, ModuleType::A_10Buttons, 14, false},
        // Positions compare as unsigned flag values.
        {ModuleType::C_TBar, 0xF0, ModuleType::A_10Buttons, 14, true},
        // Equal positions precede each other: the test is not a strict ordering.
        {ModuleType::A_10Buttons, 6, ModuleType::D_Jog, 6, true},
    };
    // The table keeps positions as plain ints so that values without a named enumerator, such as
    // 0xF0, can be tried; a signed one-byte comparison would read that one as negative and put it
    // after 14.
    for (const auto& c : cases) {
        const FakeModuleInformation a(c.aType, static_cast<P>(c.aPosition));
        const FakeModuleInformation b(c.bType, static_cast<P>(c.bPosition));
        EXPECT_EQ(c.aFirst, a < b) << static_cast<int>(c.aType) << "@" << c.aPosition << " vs "
                                   << static_cast<int>(c.bType) << "@" << c.bPosition;
    }
}

// The controller inserts each module before the first listed module it precedes.
TEST(ModuleInformationTest, InsertionByTheOrderListsEThenAThenB)
{
    const FakeModuleInformation e(ModuleType::E_10Buttons, static_cast<ModulePosition>(0));
    const FakeModuleInformation a(ModuleType::A_10Buttons, static_cast<ModulePosition>(14));
    const FakeModuleInformation b(ModuleType::B_7Buttons, static_cast<ModulePosition>(2));
    // Four of the six possible arrival orders; the list must come out the same for each of them.
    const std::vector<std::vector<const ModuleInformation*>> arrivals = {
        {&e, &a, &b}, {&b, &a, &e}, {&a, &b, &e}, {&b, &e, &a},
    };
    for (const auto& arrival : arrivals) {
        std::list<const ModuleInformation*> listed;
        for (const ModuleInformation* module : arrival) {
            auto position = listed.begin();
            // The walk stops at the first listed module that the new one precedes, or at the end.
            // For the arrival b, a, e: a goes before b because 14 is above 2, then e goes before a
            // because of its type.
            while (position != listed.end() && !(*module < **position))
                ++position;
            listed.insert(position, module);
        }
        // Pointers are compared, so the list must hold these very objects in this order.
        EXPECT_EQ((std::list<const ModuleInformation*>{&e, &a, &b}), listed);
    }
}
