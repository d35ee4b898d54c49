// The per-type counts of keys, icon slots and icon key offsets.
#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/Module.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Oru::DevireController;

TEST(ModuleTest, PerTypeCounts)
{
    const struct
    {
        ModuleType type;
        int keys;
        int icons;
        int iconKeyOffset;
    } cases[] = {
        {ModuleType::A_10Buttons, 15, 20, 5}, {ModuleType::G_10ButtonsV2, 15, 20, 5},
        {ModuleType::B_7Buttons, 12, 14, 5},  {ModuleType::C_TBar, 5, 20, 0},
        {ModuleType::D_Jog, 0, 0, 0},         {ModuleType::E_10Buttons, 10, 0, 0},
        {ModuleType::F_4Buttons, 10, 0, 0},
    };
    for (const auto& c : cases) {
        const char* name = ModuleTypeHelper::ToString(c.type);
        EXPECT_EQ(c.keys, Module::GetKeysCount(c.type)) << name;
        EXPECT_EQ(c.icons, Module::GetIconsCount(c.type)) << name;
        EXPECT_EQ(c.iconKeyOffset, Module::GetIconKeyOffset(c.type)) << name;
    }
}

TEST(ModuleTest, TypesOutsideTheTableThrow)
{
    const std::function<int(ModuleType)> counts[] = {Module::GetKeysCount, Module::GetIconsCount,
                                                     Module::GetIconKeyOffset};
    for (const auto& count : counts) {
        for (const auto type : {static_cast<ModuleType>(7), ModuleType::None}) {
            try {
                count(type);
                ADD_FAILURE() << static_cast<int>(type);
            } catch (const DevireControllerException& e) {
                EXPECT_STREQ("Invalid ModuleType Unknown", e.what());
            }
        }
    }
}
